#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace trevask::resgen
{

/** One image of an animated GIF: a rectangle of the logical screen filled with colour indices. */
struct GifFrame
{
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> indices; // width * height entries, row by row
};

/** Everything a GIF89a animation written by encodeGif holds. Every image uses the global colour table,
    is not interlaced and is preceded by a graphic control extension with the same settings. */
struct GifAnimation
{
    int screenWidth = 0, screenHeight = 0;
    std::vector<std::array<std::uint8_t, 3>> palette; // the global colour table: 2, 4, ..., 256 entries
    int backgroundIndex = 0;
    int loopCount = 0;          // NETSCAPE2.0 application extension; 0 = loop forever
    std::string comment;        // one comment extension (ASCII), written before the first image
    int disposalMethod = 1;     // 1 = do not dispose
    int transparentIndex = -1;  // -1 = no transparency
    int delayCentiseconds = 0;
    int minimumCodeSize = 8;    // LZW minimum code size, 2 to 8; every index must be below 2^size
    std::vector<GifFrame> frames;
};

/** LZW-compresses colour indices as GIF prescribes (variable-length codes of up to 12 bits,
    least-significant bit first, a clear code first and whenever the table is full, the
    end-of-information code last). Returns the packed code bytes, not yet cut into sub-blocks. */
std::vector<std::uint8_t> lzwCompress (const std::uint8_t* indices, size_t count, int minimumCodeSize);

/** Writes the whole GIF89a file. */
juce::MemoryBlock encodeGif (const GifAnimation& animation);

} // namespace trevask::resgen
