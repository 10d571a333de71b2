#pragma once

#include "FrameUpscaler.h"
#include "FramesOverBlack.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace jif
{

class GIFCompositor;

/** Plays an animated GIF decoded up front into separate frames.

    Each paint() adds only the frames that became due since the previous one, on top of what
    the context already shows. Every image is cut to the logical screen. Where the GIF disposes of
    an image (restoring its area to the background, or to what was there before it), the entry
    after it carries that area restored, so the entries layered in order build the GIF's own
    pictures. Wherever the GIF leaves the screen uncovered, a restored area included, the backdrop
    shows: black on the first round (the window's black, which the first frame is drawn over) and
    the background colour once the animation has wrapped (which the wrap repaints). With no frames
    it shows a placeholder.
*/
class JIF
{
public:
    struct Frame
    {
        juce::Image image;
        juce::Rectangle<float> bounds; // on the logical screen, as fractions of the largest frame
        juce::Rectangle<int> placement; // on the logical screen, in its pixels
        juce::Rectangle<int> restoredArea; // within placement: where the disposal before restored the screen
    };

    /** Loads the embedded animation where the build carries one. */
    JIF();

    void load();
    void load (const void* gifData, size_t numBytes);

    void advanceFrame();

    /** Back to the first frame, which the next paint draws whole: a still picture. */
    void rewind() noexcept                                      { currentFrame = 0; lastPaintedFrame = -1; backdrop = juce::Colours::black; }
    void paint (juce::Graphics& g, const juce::Rectangle<float>& area);

    /** What filling the context with black and then calling paint() shows, drawn more cheaply: the
        first frame due goes down as an opaque copy made over black once, where it lands on whole
        device pixels at its own size or exactly doubled, and black fills only the rest. */
    void paintOverBlack (juce::Graphics& g, const juce::Rectangle<float>& area);

    /** The parts of an area of this size (placed from the origin, as paint() places the frames)
        that the next paintOverBlack() changes: where the frames last painted and the frames now due
        lie, or, when one frame follows the last painted one (the first after the last, too, where it
        covers the whole picture), only bands around where the two pictures differ over black
        (nothing for a repeated picture) and the areas the two restore, widened by two pixels of the
        animation for resampling; and
        wherever paints since have left something else than the last frame. Meant for an area of the
        same size from call to call, as a window's. */
    juce::RectangleList<float> getAreaToRepaint (const juce::Rectangle<float>& area);

    const std::vector<Frame>& getFrames() const noexcept       { return frames; }
    juce::Colour getBackgroundColour() const noexcept          { return backgroundColour; }
    int getCurrentFrame() const noexcept                       { return currentFrame; }
    int getLastPaintedFrame() const noexcept                   { return lastPaintedFrame; }
    int getNumFrames() const noexcept                          { return numFrames; }

private:
    void addImage (GIFCompositor& compositor, const juce::Image& image, juce::Rectangle<int> placement, int disposalMethod);
    void repeatLastEntry();
    void scaleBoundsToLargestFrame();
    void drawFrames (juce::Graphics& g, const juce::Rectangle<float>& area, int first, int last);
    void drawFrame (juce::Graphics& g, const Frame& frame, const juce::Rectangle<float>& area);
    void fillRestoredArea (juce::Graphics& g, const Frame& frame, const juce::Rectangle<float>& destination) const;
    bool drawCopiedOverFill (juce::Graphics& g, int index, const juce::Rectangle<float>& area, juce::Colour fill);
    static juce::Rectangle<float> placeFrame (const Frame& frame, const juce::Rectangle<float>& area);
    juce::Rectangle<float> toArea (juce::Rectangle<int> screenPixels, const juce::Rectangle<float>& area) const;
    const juce::RectangleList<int>& findChangeFromPreviousFrame (int index);
    juce::RectangleList<int> findChangeWithinFrame (int index);
    int previousFrame (int index) const noexcept;
    bool showsFirstFrameAloneAfterWrap();
    juce::RectangleList<int> findPartsShown (juce::Graphics& g, juce::Rectangle<int> within) const;
    static bool isAtOwnSize (const Frame& frame, const juce::Rectangle<float>& destination);
    static void paintPlaceholder (juce::Graphics& g, const juce::Rectangle<float>& area);

    // Rows of the animation per band of a change from one frame to the next, and its margin for
    // resampling, in the animation's pixels. Sixteen rows follow the round change within 7 % of its
    // outline in about 18 bands a tick: 32 rows repaint 8 % more pixels, and below 16 what each band
    // costs on its own (clip, copy and clear set-up) outweighs the pixels saved.
    static constexpr int changeBandHeight = 16, resamplingMargin = 2;

    std::vector<Frame> frames;
    FrameUpscaler upscaler;
    FramesOverBlack framesOverBlack;
    juce::Rectangle<int> largestFrameSize;

    // Where the screen may not show the last painted frame over black, which the changes from frame
    // to frame are measured against: where several frames were layered in one paint, or where a paint
    // with no new frame blacked it out. In the area's coordinates; the next tick repaints it.
    juce::Rectangle<float> staleArea;

    // Per frame, where the screen changes from the frame before (the first frame: from the last), in
    // its pixels; worked out the first time it is needed.
    std::vector<std::optional<juce::RectangleList<int>>> changesFromPreviousFrame;

    // What getAreaToRepaint() last asked for: a paint copies (and at 2x doubles) the parts of its
    // clip in it one by one, and whatever else the clip holds.
    juce::RectangleList<float> areaToRepaint;
    juce::Colour backgroundColour;

    // What shows where the GIF leaves the screen uncovered, in the round being painted.
    juce::Colour backdrop { juce::Colours::black };
    int currentFrame = 0;
    int lastPaintedFrame = 0;
    int loopStartFrame = 0;
    int numFrames = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JIF)
};

} // namespace jif
