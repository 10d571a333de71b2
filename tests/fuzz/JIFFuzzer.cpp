// Feeds arbitrary bytes to the GIF player: loading lays every image over what the ones before it
// left (the disposals), then the animation is painted round its loop and a little further, both as
// a full repaint and as the window repaints only what a tick changes, at one and two device pixels
// a pixel.

#include "JIF.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace
{
    // Frames land on whole pixels at their own size: small first images are shown so, to reach the
    // player's copying paths; larger ones are scaled down, which keeps each input quick.
    juce::Rectangle<float> areaFor (const jif::JIF& player)
    {
        const auto first = player.getFrames().front().placement;
        const auto atOwnSize = first.getWidth() <= 96 && first.getHeight() <= 96
                            && player.getFrames().front().bounds.getWidth() == 1.0f
                            && player.getFrames().front().bounds.getHeight() == 1.0f;
        return atOwnSize ? first.withZeroOrigin().toFloat() : juce::Rectangle<float> (48.0f, 36.0f);
    }

    // One player repaints everything on each tick, the other only what the tick changes.
    void playRoundTheLoop (jif::JIF& repaintingAll, jif::JIF& repaintingChanges, float scale)
    {
        const auto area = areaFor (repaintingAll);
        const auto canvasBounds = (area * scale).getSmallestIntegerContainer();
        juce::Image whole (juce::Image::RGB, canvasBounds.getWidth(), canvasBounds.getHeight(), true);
        juce::Image changed (juce::Image::RGB, canvasBounds.getWidth(), canvasBounds.getHeight(), true);
        const auto numTicks = std::min (2 * repaintingAll.getNumFrames() + 2, 24);

        for (int tick = 0; tick < numTicks; ++tick)
        {
            {
                juce::Graphics g (whole);
                g.addTransform (juce::AffineTransform::scale (scale));
                g.fillAll (juce::Colours::black);
                repaintingAll.paint (g, area);
            }

            juce::RectangleList<int> parts;

            for (const auto& part : repaintingChanges.getAreaToRepaint (area))
                parts.add (part.getSmallestIntegerContainer());

            {
                juce::Graphics g (changed);
                g.addTransform (juce::AffineTransform::scale (scale));

                if (g.reduceClipRegion (parts))
                    repaintingChanges.paintOverBlack (g, area);
            }

            // Now and then a tick skips frames, as a busy window's does.
            for (int i = 0; i < (tick % 5 == 3 ? 3 : 1); ++i)
            {
                repaintingAll.advanceFrame();
                repaintingChanges.advanceFrame();
            }
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Made once: a new player would decode the embedded animation first.
    static jif::JIF repaintingAll, repaintingChanges;

    repaintingAll.load (data, size);

    // Without frames the player only draws its placeholder text, which the suite covers.
    if (repaintingAll.getNumFrames() > 0)
    {
        repaintingChanges.load (data, size);
        playRoundTheLoop (repaintingAll, repaintingChanges, size % 2 == 0 ? 1.0f : 2.0f);
    }

    return 0;
}
