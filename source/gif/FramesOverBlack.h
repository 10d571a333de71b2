#pragma once

#include "FrameUpscaler.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace jif
{

/** The animation's frames composited over black, each made the first time it is asked for and kept.

    Over black a premultiplied pixel shows exactly its own colour channels, so a frame composited
    once into an opaque picture can go down as a straight copy where the frame itself would be
    blended over a black fill on every paint. The last one doubled for a 2x screen is kept too. */
class FramesOverBlack
{
public:
    /** Forgets every picture; the next requests are for a list of this many frames. */
    void reset (size_t numFrames);

    /** Frame number index (whose picture is frame) over black, at its own size. */
    const juce::Image& atOwnSize (size_t index, const juce::Image& frame);

    /** The same at twice its size, as FrameUpscaler doubles it, worked out at least where it doubles
        the given parts of the frame; valid until the next call. */
    const juce::Image& doubled (size_t index, const juce::Image& frame, const juce::RectangleList<int>& partsNeeded);

    /** True when the frame has no transparent pixel, so it looks the same over any backdrop. */
    bool coversEverything (size_t index, const juce::Image& frame);

private:
    struct Entry
    {
        juce::Image source, overBlack;
        std::optional<bool> opaque;   // looked for only when asked
    };

    Entry& entryFor (size_t index, const juce::Image& frame);
    static Entry composite (const juce::Image& frame);
    static bool hasNoTransparency (const juce::Image& frame);

    std::vector<Entry> entries;
    FrameUpscaler upscaler;
    juce::Image lastDoubled;
    size_t lastDoubledIndex = 0;
    juce::RectangleList<int> lastDoubledParts;   // of the frame, where lastDoubled is worked out
};

} // namespace jif
