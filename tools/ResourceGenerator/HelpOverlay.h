#pragma once

#include "PngWriter.h"

namespace trevask::resgen
{

constexpr int helpWidth = 450;
constexpr int helpHeight = 350;
constexpr std::uint8_t overlayAlpha = 204; // black at 80 % opacity

/** The 450 x 350 help overlay: black at alpha 204 with rounded corners, carrying white headings and
    grey text that explain every control of the window. Sets error if the text does not fit. */
RgbaPixels helpOverlay (juce::String& error, int scale);

/** The filler strip shown under the help overlay: black at alpha 204, width x 40, its top edge
    straight (it meets the overlay's lower edge) and its sides and bottom softened. */
RgbaPixels helpFiller (int width, int scale);

} // namespace trevask::resgen
