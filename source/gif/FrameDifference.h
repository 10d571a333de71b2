#pragma once

#include <juce_graphics/juce_graphics.h>

namespace jif
{

/** Where two opaque (RGB) pictures, each placed on a black screen at its position, show different
    pixels, and every pixel within the margin of one: horizontal bands of bandHeight screen rows,
    laid from the margin above the two pictures' top, each one rectangle from the leftmost to the
    rightmost such pixel in its rows. Empty when no pixel differs. */
juce::RectangleList<int> findDifferingBands (const juce::Image& a, juce::Point<int> aPosition,
                                             const juce::Image& b, juce::Point<int> bPosition,
                                             int bandHeight, int margin);

/** True when the opaque (RGB) picture's outermost rows and columns are all black, so that nothing
    about its edge shows against a black screen, however it is resampled. */
bool hasBlackBorder (const juce::Image& picture);

} // namespace jif
