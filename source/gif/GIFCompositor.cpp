/*
 * Combines each incoming image with the disposal still owed by the one before it. A call to add
 * carries out the pending restoration on a running picture of the screen, notes what the new
 * image's own disposal will need, then draws the image and returns a layer covering both areas.
 * Since screen and pending carry over between calls, images must be added in stream order.
 */
#include "GIFCompositor.h"

#include "GIFDecoder.h"

#include <algorithm>

namespace jif
{

GIFCompositor::GIFCompositor (juce::Rectangle<int> logicalScreen)
    : screenBounds (cutToLargestImage (logicalScreen)),
      screen (juce::Image::ARGB, std::max (1, screenBounds.getWidth()), std::max (1, screenBounds.getHeight()), true)
{
}

juce::Rectangle<int> GIFCompositor::cutToLargestImage (juce::Rectangle<int> logicalScreen)
{
    // Widened before multiplying: a screen of 65535 by 65535 would overflow a 32-bit int.
    const auto area = (juce::int64) logicalScreen.getWidth() * logicalScreen.getHeight();

    if (area <= GIFDecoder::largestImageArea)
        return logicalScreen;

    return logicalScreen.withSize (std::min (logicalScreen.getWidth(), GIFDecoder::largestImageSide),
                                   std::min (logicalScreen.getHeight(), GIFDecoder::largestImageSide));
}

std::optional<GIFCompositor::Layer> GIFCompositor::add (const juce::Image& image, juce::Rectangle<int> placement, int disposalMethod)
{
    const auto imageArea = placement.getIntersection (screenBounds);

    // The part on the screen is copied, so that the rest of a large image can go.
    const auto shownPart = imageArea.isEmpty()    ? juce::Image()
                         : imageArea == placement ? image
                                                  : image.getClippedImage (imageArea - placement.getPosition()).createCopy();

    // The screen as this image finds it: the last one's disposal carried out.
    restore (pending);
    // Must sit between restoring and drawing: earlier it would save the disposed image, later the
    // new one.
    auto restoration = restorationAfter (imageArea, disposalMethod);

    if (shownPart.isValid())
        juce::Graphics (screen).drawImageAt (shownPart, imageArea.getX(), imageArea.getY());

    std::optional<Layer> layer;

    if (! pending.area.isEmpty())
    {
        // A restored 10 by 10 area at (0, 0) and an equal image at (20, 0) give a 30 by 10 layer,
        // its columns 10 to 19 left transparent.
        const auto layerArea = pending.area.getUnion (imageArea);
        layer = Layer { overRestoration (shownPart, imageArea, pending, layerArea), layerArea, pending.area, imageArea };
    }
    else if (shownPart.isValid())
    {
        layer = Layer { shownPart, imageArea, {}, imageArea };
    }

    pending = std::move (restoration);
    return layer;
}

GIFCompositor::Restoration GIFCompositor::restorationAfter (juce::Rectangle<int> area, int disposalMethod) const
{
    constexpr int restoreToBackground = 2, restoreToPrevious = 3;

    if (area.isEmpty())
        return {};

    if (disposalMethod == restoreToBackground)
        return { area, {} };

    // The clipped image shares the screen's pixels, so without a copy the next drawing would alter
    // it.
    if (disposalMethod == restoreToPrevious)
        return { area, screen.getClippedImage (area).createCopy() };

    return {};
}

void GIFCompositor::restore (const Restoration& restoration)
{
    if (restoration.area.isEmpty())
        return;

    // Cleared first because drawing blends: the disposed image would remain wherever the saved
    // picture is transparent.
    screen.clear (restoration.area);

    if (restoration.picture.isValid())
        juce::Graphics (screen).drawImageAt (restoration.picture, restoration.area.getX(), restoration.area.getY());
}

juce::Image GIFCompositor::overRestoration (const juce::Image& image, juce::Rectangle<int> imageArea,
                                            const Restoration& restored, juce::Rectangle<int> layerArea)
{
    juce::Image composed (juce::Image::ARGB, layerArea.getWidth(), layerArea.getHeight(), true);
    juce::Graphics g (composed);
    // Lets both pictures be drawn at screen positions: in a layer at (10, 20), one at (15, 20)
    // lands at (5, 0).
    g.setOrigin (-layerArea.getPosition());

    if (restored.picture.isValid())
        g.drawImageAt (restored.picture, restored.area.getX(), restored.area.getY());

    if (image.isValid())
        g.drawImageAt (image, imageArea.getX(), imageArea.getY());

    return composed;
}

} // namespace jif
