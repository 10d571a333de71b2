#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace jif
{

/** Turns a GIF's images, in stream order, into layers that, drawn one over the other, show the GIF's
    own pictures.

    Each image is cut to the logical screen, as browsers show it. Where the image before is disposed
    of, the layer after it carries that area restored: to the background, or to the picture before
    that image. Wherever the screen showed nothing there, the restored area is left transparent, to be
    filled with whatever shows through the animation (the window's black, or the background colour
    after a wrap) before the layer is drawn.
*/
class GIFCompositor
{
public:
    struct Layer
    {
        juce::Image image;
        juce::Rectangle<int> placement;      // on the screen, in its pixels
        juce::Rectangle<int> restoredArea;   // within placement; empty when nothing was restored
        juce::Rectangle<int> imageArea;      // the part of the GIF's own image on the screen
    };

    /** Screens holding more pixels than the largest image the decoder makes are cut to that image's
        side both ways, so that no layer can be larger than the largest image. */
    explicit GIFCompositor (juce::Rectangle<int> logicalScreen);

    /** The layer that shows the next image, given its disposal method (2 restores its area to the
        background, 3 to what was there before it); none when neither the image nor a restored area
        reaches the screen. */
    std::optional<Layer> add (const juce::Image& image, juce::Rectangle<int> placement, int disposalMethod);


private:
    // What an image leaves in its area for the next one, where it doesn't stay: the screen's
    // transparency, or the picture from before it.
    struct Restoration
    {
        juce::Rectangle<int> area;   // empty where the image stays
        juce::Image picture;         // none for the background
    };

    static juce::Rectangle<int> cutToLargestImage (juce::Rectangle<int> logicalScreen);
    Restoration restorationAfter (juce::Rectangle<int> area, int disposalMethod) const;
    void restore (const Restoration& restoration);
    static juce::Image overRestoration (const juce::Image& image, juce::Rectangle<int> imageArea,
                                        const Restoration& restored, juce::Rectangle<int> layerArea);

    const juce::Rectangle<int> screenBounds;
    juce::Image screen;   // what the layers so far show, transparent where nothing covers it
    Restoration pending;

    JUCE_DECLARE_NON_COPYABLE (GIFCompositor)
};

} // namespace jif
