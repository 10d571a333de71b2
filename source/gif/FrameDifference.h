#pragma once

#include <juce_graphics/juce_graphics.h>

namespace jif
{

/** Where two opaque (RGB) pictures, each placed on a black screen at its position, show different
    pixels: the smallest rectangle of screen pixels holding every one of them, empty when none does. */
juce::Rectangle<int> findDifferingArea (const juce::Image& a, juce::Point<int> aPosition,
                                        const juce::Image& b, juce::Point<int> bPosition);

/** True when the opaque (RGB) picture's outermost rows and columns are all black, so that nothing
    about its edge shows against a black screen, however it is resampled. */
bool hasBlackBorder (const juce::Image& picture);

} // namespace jif
