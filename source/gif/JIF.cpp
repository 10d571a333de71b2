#include "JIF.h"

#include "BinaryData.h"
#include "FrameDifference.h"
#include "GIFCompositor.h"
#include "GIFDecoder.h"

#include <algorithm>

namespace jif
{

JIF::JIF()
{
    load();
}

void JIF::load()
{
    // Looked up by name: the Audio Unit links a resource set without it and then shows the placeholder.
    int numBytes = 0;

    if (const auto* data = BinaryData::getNamedResource ("phaserBG_gif", numBytes); data != nullptr && numBytes > 0)
        load (data, (size_t) numBytes);
}

void JIF::load (const void* gifData, size_t numBytes)
{
    // The counters follow the list, so loading again never leaves them pointing past it.
    frames.clear();
    largestFrameSize = {};
    backdrop = juce::Colours::black;
    framesOverBlack.reset (0);
    changesFromPreviousFrame.clear();
    areaToRepaint.clear();
    numFrames = 0;
    currentFrame = 0;

    juce::MemoryInputStream stream (gifData, numBytes, true);
    std::unique_ptr<GIFDecoder> decoder;

    if (! GIFDecoder::open (decoder, stream))
        return;

    backgroundColour = juce::Colour (decoder->backgroundColour);
    GIFCompositor compositor (decoder->logicalScreen);

    // The decoder doesn't say whether a call found a new image, so a call that found none appends
    // the last entry again; a GIF whose trailer follows its last image ends with a duplicate.
    juce::Image lastImage;

    while (! stream.isExhausted())
    {
        decoder->readNextFrame();

        if (! decoder->image.isValid())
            continue;

        if (decoder->image == lastImage)
        {
            repeatLastEntry();
            continue;
        }

        lastImage = decoder->image;
        addImage (compositor, decoder->image, decoder->imageBounds.toNearestInt(), decoder->disposalMethod);
    }

    scaleBoundsToLargestFrame();

    loopStartFrame = 0;
    numFrames = (int) frames.size();
    framesOverBlack.reset (frames.size());
    changesFromPreviousFrame.assign (frames.size(), std::nullopt);
    lastPaintedFrame = -1;
}

void JIF::addImage (GIFCompositor& compositor, const juce::Image& image, juce::Rectangle<int> placement, int disposalMethod)
{
    const auto layer = compositor.add (image, placement, disposalMethod);

    // An image wholly beyond the screen that restores nothing makes no entry, as an empty one: a
    // repeated entry mid-loop would have the window skip its paint and layer two entries at the next.
    if (! layer.has_value())
        return;

    // The size of the GIF's own images on the screen, not of entries that carry a restored area as well.
    largestFrameSize = { std::max (largestFrameSize.getWidth(), layer->imageArea.getWidth()),
                         std::max (largestFrameSize.getHeight(), layer->imageArea.getHeight()) };

    frames.push_back ({ layer->image, layer->placement.toFloat(), layer->placement, layer->restoredArea });
}

// Before the first entry there is no picture to hold.
void JIF::repeatLastEntry()
{
    if (! frames.empty())
        frames.push_back (frames.back());
}

void JIF::scaleBoundsToLargestFrame()
{
    if (largestFrameSize.isEmpty())
        return;

    const auto largestWidth = (float) largestFrameSize.getWidth();
    const auto largestHeight = (float) largestFrameSize.getHeight();

    for (auto& frame : frames)
        frame.bounds = { frame.bounds.getX() / largestWidth,     frame.bounds.getY() / largestHeight,
                         frame.bounds.getWidth() / largestWidth, frame.bounds.getHeight() / largestHeight };
}

void JIF::advanceFrame()
{
    if (++currentFrame >= numFrames)
        currentFrame = loopStartFrame;
}

void JIF::paint (juce::Graphics& g, const juce::Rectangle<float>& area)
{
    if (frames.empty())
    {
        paintPlaceholder (g, area);
        return;
    }

    if (lastPaintedFrame > currentFrame)
    {
        // Wrapped around: the picture starts again from the background.
        backdrop = backgroundColour;
        g.fillAll (backdrop);
        drawFrames (g, area, 0, currentFrame);
    }
    else
    {
        drawFrames (g, area, lastPaintedFrame + 1, currentFrame);
    }

    lastPaintedFrame = currentFrame;
    staleArea = area.withZeroOrigin();   // drawn over whatever was there
}

void JIF::drawFrames (juce::Graphics& g, const juce::Rectangle<float>& area, int first, int last)
{
    for (auto index = first; index <= last; ++index)
        drawFrame (g, frames[(size_t) index], area);
}

juce::Rectangle<float> JIF::placeFrame (const Frame& frame, const juce::Rectangle<float>& area)
{
    // Only the area's size counts: frames are placed from the context's origin.
    return { area.getWidth() * frame.bounds.getX(),     area.getHeight() * frame.bounds.getY(),
             area.getWidth() * frame.bounds.getWidth(), area.getHeight() * frame.bounds.getHeight() };
}

bool JIF::isAtOwnSize (const Frame& frame, const juce::Rectangle<float>& destination)
{
    return destination.getWidth() == (float) frame.image.getWidth()
        && destination.getHeight() == (float) frame.image.getHeight();
}

void JIF::drawFrame (juce::Graphics& g, const Frame& frame, const juce::Rectangle<float>& area)
{
    auto destination = placeFrame (frame, area);

    if (! frame.image.isValid())
        return;

    // On a screen with two device pixels to each pixel, a frame drawn at its own size would be
    // resampled through the general transform on every paint; doubling it in one pass and copying
    // that across gives the same picture at a fraction of the cost.
    const auto doubledInOnePass = isAtOwnSize (frame, destination) && g.getInternalContext().getPhysicalPixelScaleFactor() == 2.0f;

    if (doubledInOnePass)
        destination.setPosition (destination.getPosition().roundToInt().toFloat());

    fillRestoredArea (g, frame, destination);

    if (doubledInOnePass)
    {
        g.drawImageTransformed (upscaler.upscale (frame.image),
                                juce::AffineTransform::scale (0.5f).translated (destination.getPosition()));
        return;
    }

    g.drawImage (frame.image, destination, juce::RectanglePlacement::stretchToFit, false);
}

// The restored part of an entry is transparent where the screen showed nothing, and must hide what
// the disposed image left there: it shows the backdrop of the round, under the entry's own pixels.
void JIF::fillRestoredArea (juce::Graphics& g, const Frame& frame, const juce::Rectangle<float>& destination) const
{
    if (frame.restoredArea.isEmpty())
        return;

    const auto toDestination = juce::AffineTransform::scale (destination.getWidth() / (float) frame.placement.getWidth(),
                                                             destination.getHeight() / (float) frame.placement.getHeight())
                                   .translated (destination.getPosition());

    const juce::Graphics::ScopedSaveState saved (g);
    g.setColour (backdrop);
    g.fillRect ((frame.restoredArea - frame.placement.getPosition()).toFloat().transformedBy (toDestination));
}

//==============================================================================
void JIF::paintOverBlack (juce::Graphics& g, const juce::Rectangle<float>& area)
{
    const auto wrapped = lastPaintedFrame > currentFrame;

    // The placeholder, and a wrap onto a see-through background, take the long way.
    const auto clip = g.getClipBounds().toFloat();

    if (frames.empty() || (wrapped && ! backgroundColour.isOpaque()))
    {
        g.fillAll (juce::Colours::black);
        paint (g, area);
        staleArea = staleArea.getUnion (clip);
        return;
    }

    if (wrapped)
        backdrop = backgroundColour;

    const auto first = wrapped ? loopStartFrame : lastPaintedFrame + 1;
    const auto fill = wrapped ? backgroundColour : juce::Colour (juce::Colours::black);

    if (first <= currentFrame)
    {
        if (! drawCopiedOverFill (g, first, area, fill))
        {
            g.fillAll (fill);
            drawFrame (g, frames[(size_t) first], area);
        }

        drawFrames (g, area, first + 1, currentFrame);

        const auto showsOneFrameOverBlack = first == currentFrame && (! wrapped || showsFirstFrameAloneAfterWrap());

        if (clip.contains (staleArea))
            staleArea = {};

        if (! showsOneFrameOverBlack)
            staleArea = staleArea.getUnion (clip);
    }
    else
    {
        g.fillAll (fill);   // nothing new is due
        staleArea = staleArea.getUnion (clip.getIntersection (placeFrame (frames[(size_t) currentFrame], area)));
    }

    lastPaintedFrame = currentFrame;
}

// The frame's copy over black stands for the frame over the fill when the fill is black or the frame
// hides it everywhere, and when any area it restores shows black too. It goes down unblended only
// where it lands on whole device pixels: at its own size on a 1x screen, or doubled on a 2x one. The
// fill covers what it leaves; a ring of one pixel inside its edge is filled as well, so that rounding
// can never leave a gap.
bool JIF::drawCopiedOverFill (juce::Graphics& g, int index, const juce::Rectangle<float>& area, juce::Colour fill)
{
    const auto& frame = frames[(size_t) index];
    const auto destination = placeFrame (frame, area);
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // The kept doubled parts hold some 45 MB for the embedded animation: let go of them as soon as
    // the window shows at another scale.
    if (pixelScale != 2.0f)
        framesOverBlack.forgetDoubled();

    if (! frame.image.isValid() || ! isAtOwnSize (frame, destination) || (pixelScale != 1.0f && pixelScale != 2.0f))
        return false;

    const juce::Colour black (juce::Colours::black);

    if (fill != black && ! framesOverBlack.coversEverything ((size_t) index, frame.image))
        return false;

    if (backdrop != black && ! frame.restoredArea.isEmpty())
        return false;

    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.excludeClipRegion (destination.reduced (1.0f).getSmallestIntegerContainer());
        g.fillAll (fill);
    }

    // Part by part: drawn whole, the frame would have the renderer cut the clip's bands out of it row
    // by row, at a good part of what copying the pixels costs.
    const auto position = destination.getPosition().roundToInt();
    auto parts = findPartsShown (g, destination.getSmallestIntegerContainer());
    parts.offsetAll (-position);

    if (pixelScale == 2.0f)
    {
        framesOverBlack.keepDoubled ((size_t) index, frame.image, findChangeWithinFrame (index));

        for (const auto& part : parts)
            g.drawImageTransformed (framesOverBlack.doubledPart ((size_t) index, frame.image, part),
                                    juce::AffineTransform::scale (0.5f).translated ((part.getPosition() + position).toFloat()));
    }
    else
    {
        const auto& picture = framesOverBlack.atOwnSize ((size_t) index, frame.image);

        for (const auto& part : parts)
            g.drawImageAt (picture.getClippedImage (part), part.getX() + position.x, part.getY() + position.y);
    }

    return true;
}

juce::RectangleList<float> JIF::getAreaToRepaint (const juce::Rectangle<float>& area)
{
    const auto first = lastPaintedFrame, last = currentFrame;
    const auto whole = area.withZeroOrigin();
    areaToRepaint.clear();

    if (frames.empty() || first < 0 || largestFrameSize.isEmpty())
    {
        areaToRepaint.add (whole);
    }
    else if (last == first)
    {
        // Nothing new is due.
    }
    else if (last == first + 1 || (first == numFrames - 1 && last == loopStartFrame && showsFirstFrameAloneAfterWrap()))
    {
        // Resampling mixes each pixel with its neighbours: the bands have a margin of two of the
        // animation's pixels. The areas the two entries restore show the backdrop of their round,
        // which the change measured over black doesn't see.
        for (const auto& band : findChangeFromPreviousFrame (last))
            areaToRepaint.add (toArea (band, area).getIntersection (whole));

        for (const auto index : { first, last })
            if (const auto restored = frames[(size_t) index].restoredArea; ! restored.isEmpty())
                areaToRepaint.add (toArea (restored.expanded (resamplingMargin), area).getIntersection (whole));

        areaToRepaint.add (staleArea);
    }
    else if (last < first)
    {
        areaToRepaint.add (whole);
    }
    else
    {
        areaToRepaint.add (staleArea);

        for (auto index = first; index <= last; ++index)
            areaToRepaint.add (placeFrame (frames[(size_t) index], area));
    }

    return areaToRepaint;
}

juce::Rectangle<float> JIF::toArea (juce::Rectangle<int> screenPixels, const juce::Rectangle<float>& area) const
{
    const auto scaleX = area.getWidth() / (float) largestFrameSize.getWidth();
    const auto scaleY = area.getHeight() / (float) largestFrameSize.getHeight();
    return { (float) screenPixels.getX() * scaleX, (float) screenPixels.getY() * scaleY,
             (float) screenPixels.getWidth() * scaleX, (float) screenPixels.getHeight() * scaleY };
}

// Each frame is shown over black on its own, so the screen changes only where the two pictures over
// black differ. A frame whose edge isn't black would show its edge wherever resampling puts it:
// then all of both frames counts.
const juce::RectangleList<int>& JIF::findChangeFromPreviousFrame (int index)
{
    auto& known = changesFromPreviousFrame[(size_t) index];

    if (! known.has_value())
    {
        const auto previousIndex = previousFrame (index);
        const auto& previous = frames[(size_t) previousIndex];
        const auto& frame = frames[(size_t) index];
        const auto& previousOverBlack = framesOverBlack.atOwnSize ((size_t) previousIndex, previous.image);
        const auto& frameOverBlack = framesOverBlack.atOwnSize ((size_t) index, frame.image);

        if (previous.image == frame.image && previous.placement == frame.placement)
            known = juce::RectangleList<int>();
        else if (hasBlackBorder (previousOverBlack) && hasBlackBorder (frameOverBlack))
            known = findDifferingBands (previousOverBlack, previous.placement.getPosition(),
                                        frameOverBlack, frame.placement.getPosition(), changeBandHeight, resamplingMargin);
        else
            known = juce::RectangleList<int> (previous.placement.getUnion (frame.placement).expanded (resamplingMargin));
    }

    return *known;
}

// What a tick that steps onto the frame repaints of it, in its own pixels.
juce::RectangleList<int> JIF::findChangeWithinFrame (int index)
{
    const auto& placement = frames[(size_t) index].placement;
    auto change = findChangeFromPreviousFrame (index);
    change.clipTo (placement);
    change.offsetAll (-placement.getPosition());
    return change;
}

int JIF::previousFrame (int index) const noexcept
{
    return index == loopStartFrame ? numFrames - 1 : index - 1;
}

// After the loop point a paint shows the first frame over the background colour. Where that frame
// covers the whole picture the background can't show, and the screen holds the frame over black,
// as after any step from one frame to the next.
bool JIF::showsFirstFrameAloneAfterWrap()
{
    const auto& frame = frames[(size_t) loopStartFrame];
    return frame.placement == largestFrameSize && framesOverBlack.coversEverything ((size_t) loopStartFrame, frame.image);
}

// The context keeps its clip to itself: a paint for a tick has just what this player asked to repaint,
// which it takes part by part, and a paint that has more (the window uncovered, a control redrawn)
// is taken whole, within the given bounds.
juce::RectangleList<int> JIF::findPartsShown (juce::Graphics& g, juce::Rectangle<int> within) const
{
    const auto clip = g.getClipBounds().getIntersection (within);
    juce::RectangleList<int> asked, rest (clip);

    for (const auto& part : areaToRepaint)
        asked.add (part.getSmallestIntegerContainer().getIntersection (clip));

    rest.subtract (asked);

    const juce::Graphics::ScopedSaveState saved (g);
    return g.reduceClipRegion (rest) ? juce::RectangleList<int> (clip) : asked;
}

void JIF::paintPlaceholder (juce::Graphics& g, const juce::Rectangle<float>& area)
{
    g.fillAll (juce::Colours::black);
    g.setColour (juce::Colours::white);
    g.drawFittedText ("Click here\nto import a\nJIF!", area.toNearestInt(), juce::Justification::centred, 1, 0.0f);
}

} // namespace jif
