#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** Doubles a picture's size with bilinear interpolation, as the renderer's own resampling does for
    a 2× transform, but in one pass with fixed weights (9, 3, 3, 1 sixteenths) into a buffer kept
    from call to call. The animation draws each new frame once at 2× this way and then copies it
    pixel for pixel, instead of having the renderer resample it through a general transform. */
class FrameUpscaler
{
public:
    /** The picture at twice its size; valid until the next call. ARGB or RGB pictures only. */
    juce::Image upscale (const juce::Image& picture);

    /** The same, but worked out only where it doubles the given part of the picture (a repaint
        needs no more); the rest of the result is left as it was. */
    juce::Image upscale (const juce::Image& picture, juce::Rectangle<int> partToDouble);

    /** The same for several parts, each doubled as if on its own. */
    juce::Image upscale (const juce::Image& picture, const juce::RectangleList<int>& partsToDouble);

private:
    juce::Image buffer;

    // Each source row widened once (three of them at a time: above, this one, below) and the two
    // halves it is made of; all in sixteen-bit sums, so nothing is rounded until the end.
    std::vector<juce::uint16> widenedRows, leaningLeftRow, leaningRightRow;
};
