#pragma once

#include "FrameUpscaler.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace jif
{

/** Plays an animated GIF decoded up front into separate frames.

    Each paint() adds only the frames that became due since the previous one, on top of what
    the context already shows, which layers them the way "do not dispose" does. With no frames
    it shows a placeholder.
*/
class JIF
{
public:
    struct Frame
    {
        juce::Image image;
        juce::Rectangle<float> bounds; // on the logical screen, as fractions of the largest frame
    };

    /** Loads the embedded animation where the build carries one. */
    JIF();

    void load();
    void load (const void* gifData, size_t numBytes);

    void advanceFrame();

    /** Back to the first frame, which the next paint draws whole: a still picture. */
    void rewind() noexcept                                      { currentFrame = 0; lastPaintedFrame = -1; }
    void paint (juce::Graphics& g, const juce::Rectangle<float>& area);

    const std::vector<Frame>& getFrames() const noexcept       { return frames; }
    juce::Colour getBackgroundColour() const noexcept          { return backgroundColour; }
    int getCurrentFrame() const noexcept                       { return currentFrame; }
    int getLastPaintedFrame() const noexcept                   { return lastPaintedFrame; }
    int getNumFrames() const noexcept                          { return numFrames; }

private:
    void scaleBoundsToLargestFrame();
    void drawFrames (juce::Graphics& g, const juce::Rectangle<float>& area, int first, int last);
    void drawFrame (juce::Graphics& g, const Frame& frame, const juce::Rectangle<float>& area);
    static void paintPlaceholder (juce::Graphics& g, const juce::Rectangle<float>& area);

    std::vector<Frame> frames;
    FrameUpscaler upscaler;
    juce::Colour backgroundColour;
    int currentFrame = 0;
    int lastPaintedFrame = 0;
    int loopStartFrame = 0;
    int numFrames = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JIF)
};

} // namespace jif
