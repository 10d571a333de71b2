#include "JIF.h"

#include "BinaryData.h"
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
            frames.push_back ({ decoder->image, decoder->imageBounds });
    }

    scaleBoundsToLargestFrame();

    loopStartFrame = 0;
    numFrames = (int) frames.size();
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
}

void JIF::drawFrames (juce::Graphics& g, const juce::Rectangle<float>& area, int first, int last)
{
    for (auto index = first; index <= last; ++index)
        drawFrame (g, frames[(size_t) index], area);
}

void JIF::drawFrame (juce::Graphics& g, const Frame& frame, const juce::Rectangle<float>& area)
{
    // Only the area's size counts: frames are placed from the context's origin.
    const juce::Rectangle<float> destination (area.getWidth() * frame.bounds.getX(),
                                              area.getHeight() * frame.bounds.getY(),
                                              area.getWidth() * frame.bounds.getWidth(),
                                              area.getHeight() * frame.bounds.getHeight());

    if (! frame.image.isValid())
        return;

    // On a screen with two device pixels to each pixel, a frame drawn at its own size would be
    // resampled through the general transform on every paint; doubling it in one pass and copying
    // that across gives the same picture at a fraction of the cost.
    const auto atOwnSize = destination.getWidth() == (float) frame.image.getWidth()
                        && destination.getHeight() == (float) frame.image.getHeight();

    if (atOwnSize && g.getInternalContext().getPhysicalPixelScaleFactor() == 2.0f)
    {
        const auto position = destination.getPosition().roundToInt().toFloat();
        g.drawImageTransformed (upscaler.upscale (frame.image),
                                juce::AffineTransform::scale (0.5f).translated (position));
        return;
    }

    g.drawImage (frame.image, destination, juce::RectanglePlacement::stretchToFit, false);
}

void JIF::paintPlaceholder (juce::Graphics& g, const juce::Rectangle<float>& area)
{
    g.fillAll (juce::Colours::black);
    g.setColour (juce::Colours::white);
    g.drawFittedText ("Click here\nto import a\nJIF!", area.toNearestInt(), juce::Justification::centred, 1, 0.0f);
}

} // namespace jif
