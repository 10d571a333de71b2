#pragma once

#include "PngWriter.h"

namespace trevask::resgen
{

// Every picture the editor shows takes a whole pixel density: 1 for the 1x file, 2 for the @2x one.

/** 20 x 20 white triangle inside a white ring, transparent elsewhere (the preset arrows). */
RgbaPixels presetArrowIcon (bool pointsRight, int scale);

/** 20 x 20 white question mark inside a white ring (the help button). */
RgbaPixels helpIcon (int scale);

/** The shape (alpha mask, white) of a word in capitals centred in a width x height picture:
    BYPASS and SYNC. The red and the white picture of each switch are coloured from one mask. */
juce::Image switchWordMask (const juce::String& word, int width, int height, int scale);

/** 20 x 20 shape of a small histogram (bars of a level meter) inside a ring: the spare icons. */
juce::Image histogramIconMask();

} // namespace trevask::resgen
