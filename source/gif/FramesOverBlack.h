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
    blended over a black fill on every paint. For a 2x screen, the parts of each frame that every pass
    of the animation repaints can be kept doubled, and the last frame doubled otherwise is kept too. */
class FramesOverBlack
{
public:
    /** Forgets every picture; the next requests are for a list of this many frames. */
    void reset (size_t numFrames);

    /** Frame number index (whose picture is frame) over black, at its own size. */
    const juce::Image& atOwnSize (size_t index, const juce::Image& frame);

    /** Keeps these parts of the frame over black doubled from now on; the first call for a frame
        decides, later ones change nothing. */
    void keepDoubled (size_t index, const juce::Image& frame, const juce::RectangleList<int>& parts);

    /** Lets go of every doubled picture, kept or not: a screen that isn't 2x has no use for them. */
    void forgetDoubled();

    /** A part of the frame over black at twice its size, as FrameUpscaler doubles it: cut from a part
        kept doubled where one holds it, and otherwise worked out now and valid until the next call. */
    juce::Image doubledPart (size_t index, const juce::Image& frame, juce::Rectangle<int> part);

    /** True when the frame has no transparent pixel, so it looks the same over any backdrop. */
    bool coversEverything (size_t index, const juce::Image& frame);

private:
    struct DoubledPart
    {
        juce::Rectangle<int> part;   // of the frame
        juce::Image pixels;          // twice its size
    };

    struct Entry
    {
        juce::Image source, overBlack;
        std::optional<bool> opaque;   // looked for only when asked
        std::optional<std::vector<DoubledPart>> keptDoubled;
    };

    Entry& entryFor (size_t index, const juce::Image& frame);
    static Entry composite (const juce::Image& frame);
    static bool hasNoTransparency (const juce::Image& frame);
    static const DoubledPart* findKeptPartHolding (const Entry& entry, juce::Rectangle<int> part);
    const juce::Image& doubled (size_t index, const juce::Image& picture, juce::Rectangle<int> part);

    std::vector<Entry> entries;
    FrameUpscaler upscaler;
    juce::Image lastDoubled;
    size_t lastDoubledIndex = 0;
    juce::RectangleList<int> lastDoubledParts;   // of the frame, where lastDoubled is worked out
    bool holdsDoubled = false;
};

} // namespace jif
