#include "JIF.h"

#include "BinaryData.h"
#include "FrameDifference.h"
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
    framesOverBlack.reset (0);
    changesFromPreviousFrame.clear();
    numFrames = 0;
    currentFrame = 0;

    juce::MemoryInputStream stream (gifData, numBytes, true);
    std::unique_ptr<GIFDecoder> decoder;

    if (! GIFDecoder::open (decoder, stream))
        return;

    backgroundColour = juce::Colour (decoder->backgroundColour);

    // The decoder can't say whether a call found a new image, so a call that found none appends
    // the last one again; a GIF whose trailer follows its last image ends with a duplicate.
    while (! stream.isExhausted())
    {
        decoder->readNextFrame();

        if (decoder->image.isValid())
            frames.push_back ({ decoder->image, decoder->imageBounds, decoder->imageBounds.toNearestInt() });
    }

    scaleBoundsToLargestFrame();

    loopStartFrame = 0;
    numFrames = (int) frames.size();
    framesOverBlack.reset (frames.size());
    changesFromPreviousFrame.assign (frames.size(), std::nullopt);
    lastPaintedFrame = -1;
}

void JIF::scaleBoundsToLargestFrame()
{
    float largestWidth = 0.0f, largestHeight = 0.0f;

    for (const auto& frame : frames)
    {
        largestWidth = std::max (largestWidth, (float) frame.image.getWidth());
        largestHeight = std::max (largestHeight, (float) frame.image.getHeight());
    }

    if (largestWidth <= 0.0f || largestHeight <= 0.0f)
        return;

    largestFrameSize = { (int) largestWidth, (int) largestHeight };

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
        g.fillAll (backgroundColour);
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
    const auto destination = placeFrame (frame, area);

    if (! frame.image.isValid())
        return;

    // On a screen with two device pixels to each pixel, a frame drawn at its own size would be
    // resampled through the general transform on every paint; doubling it in one pass and copying
    // that across gives the same picture at a fraction of the cost.
    if (isAtOwnSize (frame, destination) && g.getInternalContext().getPhysicalPixelScaleFactor() == 2.0f)
    {
        const auto position = destination.getPosition().roundToInt().toFloat();
        g.drawImageTransformed (upscaler.upscale (frame.image),
                                juce::AffineTransform::scale (0.5f).translated (position));
        return;
    }

    g.drawImage (frame.image, destination, juce::RectanglePlacement::stretchToFit, false);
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

    const auto first = wrapped ? 0 : lastPaintedFrame + 1;
    const auto backdrop = wrapped ? backgroundColour : juce::Colour (juce::Colours::black);

    if (first <= currentFrame)
    {
        if (! drawCopiedOverBackdrop (g, first, area, backdrop))
        {
            g.fillAll (backdrop);
            drawFrame (g, frames[(size_t) first], area);
        }

        drawFrames (g, area, first + 1, currentFrame);

        const auto& frame = frames[(size_t) first];
        const auto showsOneFrameOverBlack = first == currentFrame
            && (! wrapped || (frame.placement == largestFrameSize && framesOverBlack.coversEverything ((size_t) first, frame.image)));

        if (clip.contains (staleArea))
            staleArea = {};

        if (! showsOneFrameOverBlack)
            staleArea = staleArea.getUnion (clip);
    }
    else
    {
        g.fillAll (backdrop);   // nothing new is due
        staleArea = staleArea.getUnion (clip.getIntersection (placeFrame (frames[(size_t) currentFrame], area)));
    }

    lastPaintedFrame = currentFrame;
}

// The frame's copy over black stands for the frame over the backdrop when the backdrop is black or
// the frame hides it everywhere. It goes down unblended only where it lands on whole device pixels:
// at its own size on a 1x screen, or doubled on a 2x one. The backdrop fills what it leaves; a ring
// of one pixel inside its edge is filled as well, so that rounding can never leave a gap.
bool JIF::drawCopiedOverBackdrop (juce::Graphics& g, int index, const juce::Rectangle<float>& area, juce::Colour backdrop)
{
    const auto& frame = frames[(size_t) index];
    const auto destination = placeFrame (frame, area);
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (! frame.image.isValid() || ! isAtOwnSize (frame, destination) || (pixelScale != 1.0f && pixelScale != 2.0f))
        return false;

    if (backdrop != juce::Colour (juce::Colours::black) && ! framesOverBlack.coversEverything ((size_t) index, frame.image))
        return false;

    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.excludeClipRegion (destination.reduced (1.0f).getSmallestIntegerContainer());
        g.fillAll (backdrop);
    }

    if (pixelScale == 2.0f)
    {
        // Only what the paint shows is doubled, and a pixel more around it for good measure.
        const auto position = destination.getPosition().roundToInt();
        const auto partShown = g.getClipBounds().translated (-position.x, -position.y).expanded (1);
        g.drawImageTransformed (framesOverBlack.doubled ((size_t) index, frame.image, partShown),
                                juce::AffineTransform::scale (0.5f).translated (position.toFloat()));
    }
    else
    {
        g.drawImage (framesOverBlack.atOwnSize ((size_t) index, frame.image), destination,
                     juce::RectanglePlacement::stretchToFit, false);
    }

    return true;
}

juce::Rectangle<float> JIF::getAreaToRepaint (const juce::Rectangle<float>& area)
{
    const auto first = lastPaintedFrame, last = currentFrame;
    const auto whole = area.withZeroOrigin();

    if (frames.empty() || first < 0 || last < first || largestFrameSize.isEmpty())
        return whole;

    if (last == first)
        return {};

    if (last == first + 1)
    {
        // Resampling mixes each pixel with its neighbours: a margin of two of the animation's pixels.
        const auto changed = findChangeFromPreviousFrame (last);
        return changed.isEmpty() ? staleArea : toArea (changed.expanded (2), area).getIntersection (whole).getUnion (staleArea);
    }

    auto changed = staleArea;

    for (auto index = first; index <= last; ++index)
        changed = changed.getUnion (placeFrame (frames[(size_t) index], area));

    return changed;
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
juce::Rectangle<int> JIF::findChangeFromPreviousFrame (int index)
{
    auto& known = changesFromPreviousFrame[(size_t) index];

    if (! known.has_value())
    {
        const auto& previous = frames[(size_t) index - 1];
        const auto& frame = frames[(size_t) index];
        const auto& previousOverBlack = framesOverBlack.atOwnSize ((size_t) index - 1, previous.image);
        const auto& frameOverBlack = framesOverBlack.atOwnSize ((size_t) index, frame.image);

        if (previous.image == frame.image && previous.placement == frame.placement)
            known = juce::Rectangle<int>();
        else if (hasBlackBorder (previousOverBlack) && hasBlackBorder (frameOverBlack))
            known = findDifferingArea (previousOverBlack, previous.placement.getPosition(), frameOverBlack, frame.placement.getPosition());
        else
            known = previous.placement.getUnion (frame.placement);
    }

    return *known;
}

void JIF::paintPlaceholder (juce::Graphics& g, const juce::Rectangle<float>& area)
{
    g.fillAll (juce::Colours::black);
    g.setColour (juce::Colours::white);
    g.drawFittedText ("Click here\nto import a\nJIF!", area.toNearestInt(), juce::Justification::centred, 1, 0.0f);
}

} // namespace jif
