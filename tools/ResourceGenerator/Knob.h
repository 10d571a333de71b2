#pragma once

#include "PngWriter.h"

namespace trevask::resgen
{

constexpr int knobFrameCount = 31;
constexpr int knobFrameSize = 64;
constexpr float knobStartAngle = -0.75f * juce::MathConstants<float>::pi; // -135 degrees, the lowest value
constexpr float knobEndAngle = 0.75f * juce::MathConstants<float>::pi;    // +135 degrees, the highest value

/** One opaque knob picture for a proportion of the range from 0 (lowest) to 1 (highest). */
juce::Image knobPicture (float proportion, int scale);

/** The film strip: knobFrameCount pictures of knobFrameSize x knobFrameSize stacked top to bottom,
    picture i showing proportion i / (knobFrameCount - 1). Opaque. At scale 2 every picture is
    128 x 128, drawn from the same geometry. */
RgbaPixels knobFilmStrip (int scale);

} // namespace trevask::resgen
