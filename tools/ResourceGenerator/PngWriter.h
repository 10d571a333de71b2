#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace trevask::resgen
{

/** Straight (not premultiplied) 8-bit RGBA pixels, row by row, top row first. */
struct RgbaPixels
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> data; // width * height * 4 bytes: R, G, B, A

    RgbaPixels() = default;
    RgbaPixels (int w, int h) : width (w), height (h), data ((size_t) (w * h * 4), 0) {}

    std::uint8_t* pixel (int x, int y) { return data.data() + ((size_t) y * (size_t) width + (size_t) x) * 4; }
    const std::uint8_t* pixel (int x, int y) const { return data.data() + ((size_t) y * (size_t) width + (size_t) x) * 4; }
};

/** The PNG colour types this project writes (PNG specification, IHDR). */
enum class PngColourType : std::uint8_t
{
    greyAlpha = 4,
    rgba = 6
};

/** Straight RGBA copy of a JUCE image (ARGB images are un-premultiplied; RGB ones get alpha 255). */
RgbaPixels toRgba (const juce::Image& image);

/** A picture of one flat colour whose alpha is the mask's alpha channel. Every pixel, transparent or
    not, carries the colour's RGB, so two pictures made from one mask differ only in their colour. */
RgbaPixels colourMask (const juce::Image& mask, juce::Colour colour);

/** JUCE image (ARGB, straight alpha) of the pixels, for previews and contact sheets. */
juce::Image toImage (const RgbaPixels& pixels);

/** Encodes a PNG: 8 bits per channel, not interlaced, no ancillary chunks (so no time stamp).
    For greyAlpha the grey level is taken from the red channel. The result depends only on the pixels. */
juce::MemoryBlock encodePng (const RgbaPixels& pixels, PngColourType type);

/** CRC-32 as used by PNG chunks (ISO 3309 / ITU-T V.42 polynomial). */
std::uint32_t crc32 (const void* data, size_t numBytes, std::uint32_t crc = 0);

} // namespace trevask::resgen
