#pragma once

#include "PngWriter.h"

namespace trevask::resgen
{

/** 133 x 38 product logo: TREVASK in white over PING PONG in grey, on black (opaque). */
RgbaPixels productLogo (int scale);

/** 64 x 64 desktop icon of the Standalone app (not embedded): on a dark rounded tile, a red ball
    bouncing between two white paddles, leaving ever smaller and fainter echoes. */
RgbaPixels applicationIcon (int scale);

/** The maker's logo, white on transparency: a ring holding a wave, then the word "nolvane".
    width x height is 100 x 30 (the link button) or 85 x 20 (the spare copy). The artwork is centred
    between the columns contentLeft and contentRight: the link button hangs 7 px over the window's
    left edge, and the editor writes the tempo from window column 86 on. */
juce::Image makerLogoMask (int width, int height, float contentLeft, float contentRight, int scale);

/** 48 x 20 video link artwork, white shape (coloured light grey when written): a play badge and VIDEO. */
juce::Image videoLogoMask (int scale);

} // namespace trevask::resgen
