/*
 * Converts between JUCE images and straight RGBA pixels, and encodes such pixels as PNG bytes.
 * Drawn pictures come in through toRgba or colourMask. encodePng then lays the pixels out in the
 * file's channels, filters each row, compresses the rows with JUCE's zlib stream and wraps the
 * result in chunks, each closed by a checksum from crc32. toImage goes the other way, back to a
 * JUCE image. The only state kept between calls is the checksum table.
 */
#include "PngWriter.h"

#include <array>
#include <cstdlib>

namespace trevask::resgen
{

namespace
{
    // Built on the first call and then shared by reference. Each entry is the checksum step for
    // one byte value, lowest bit first: for n = 128, seven plain shifts bring c down to 1 and the
    // eighth step gives 0xedb88320.
    const std::array<std::uint32_t, 256>& crcTable()
    {
        static const auto table = []
        {
            std::array<std::uint32_t, 256> t {};
            for (std::uint32_t n = 0; n < 256; ++n)
            {
                auto c = n;
                for (int k = 0; k < 8; ++k)
                    c = (c & 1u) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
                t[n] = c;
            }
            return t;
        }();
        return table;
    }

    void appendBigEndian32 (juce::MemoryOutputStream& out, std::uint32_t value)
    {
        // Shifts rather than a memory copy, so the order doesn't depend on the host: 13 is written
        // as 0, 0, 0, 13.
        const std::uint8_t bytes[] = { (std::uint8_t) (value >> 24), (std::uint8_t) (value >> 16),
                                       (std::uint8_t) (value >> 8), (std::uint8_t) value };
        out.write (bytes, 4);
    }

    // type must point to at least four characters. The length field counts the data alone, but the
    // CRC covers type and data, so those two are joined in one block first. With size 0, as for
    // IEND, the chunk is 12 bytes: length, type and CRC.
    void writeChunk (juce::MemoryOutputStream& out, const char* type, const void* data, size_t size)
    {
        appendBigEndian32 (out, (std::uint32_t) size);
        juce::MemoryBlock typeAndData (type, 4);
        typeAndData.append (data, size);
        out.write (typeAndData.getData(), typeAndData.getSize());
        appendBigEndian32 (out, crc32 (typeAndData.getData(), typeAndData.getSize()));
    }

    // Picks whichever of left (a), above (b) and upper left (c) is nearest to a + b - c. With a =
    // 50, b = 60, c = 52 the target is 58, the distances are 8, 2 and 6, and b wins. Ties go to a,
    // then b; PNG readers use the same order, so changing it would corrupt pictures.
    int paeth (int a, int b, int c)
    {
        const auto p = a + b - c;
        const auto pa = std::abs (p - a), pb = std::abs (p - b), pc = std::abs (p - c);
        if (pa <= pb && pa <= pc) return a;
        return pb <= pc ? b : c;
    }

    /** Applies one of the five PNG filters to a row; prev is the unfiltered previous row (zeros for the first). */
    void filterRow (int filter, const std::uint8_t* row, const std::uint8_t* prev, size_t rowBytes, int bpp, std::uint8_t* out)
    {
        for (size_t i = 0; i < rowBytes; ++i)
        {
            const int x = row[i];
            // Neighbours lie bpp bytes back, so a channel is predicted from the same channel of
            // the pixel to the left. The first pixel of a row has none and uses 0.
            const int a = i >= (size_t) bpp ? row[i - (size_t) bpp] : 0;
            const int b = prev[i];
            const int c = i >= (size_t) bpp ? prev[i - (size_t) bpp] : 0;
            int predicted = 0;
            switch (filter)
            {
                case 1: predicted = a; break;
                case 2: predicted = b; break;
                // The sum is taken as int, so it can pass 255 before it is halved.
                case 3: predicted = (a + b) / 2; break;
                case 4: predicted = paeth (a, b, c); break;
                default: break;
            }
            // The difference wraps modulo 256, and a reader's addition wraps back: 5 predicted as
            // 10 is stored as 251.
            out[i] = (std::uint8_t) (x - predicted);
        }
    }
}

// Pass an earlier result as crc to continue over a further block: the first XOR undoes the final
// inversion of the previous call. With the default 0 the register starts as all ones. Zero bytes
// of input return crc unchanged.
std::uint32_t crc32 (const void* data, size_t numBytes, std::uint32_t crc)
{
    const auto& table = crcTable();
    auto c = crc ^ 0xffffffffu;
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    for (size_t i = 0; i < numBytes; ++i)
        c = table[(c ^ bytes[i]) & 0xffu] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

RgbaPixels toRgba (const juce::Image& image)
{
    RgbaPixels result (image.getWidth(), image.getHeight());
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // getPixelColour returns the straight (un-premultiplied) colour.
            const auto colour = bitmap.getPixelColour (x, y);
            auto* p = result.pixel (x, y);
            p[0] = colour.getRed();
            p[1] = colour.getGreen();
            p[2] = colour.getBlue();
            p[3] = image.hasAlphaChannel() ? colour.getAlpha() : 255;
        }

    return result;
}

RgbaPixels colourMask (const juce::Image& mask, juce::Colour colour)
{
    RgbaPixels result (mask.getWidth(), mask.getHeight());
    const juce::Image::BitmapData bitmap (mask, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < mask.getHeight(); ++y)
        for (int x = 0; x < mask.getWidth(); ++x)
        {
            auto* p = result.pixel (x, y);
            p[0] = colour.getRed();
            p[1] = colour.getGreen();
            p[2] = colour.getBlue();
            // Only the mask's alpha is read. The alpha of the colour argument has no effect
            // either, so a half-transparent colour gives the same picture as an opaque one.
            p[3] = bitmap.getPixelColour (x, y).getAlpha();
        }

    return result;
}

juce::Image toImage (const RgbaPixels& pixels)
{
    juce::Image image (juce::Image::ARGB, pixels.width, pixels.height, true, juce::SoftwareImageType());
    juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
        {
            const auto* p = pixels.pixel (x, y);
            // JUCE keeps ARGB images premultiplied, so the colour of fully transparent pixels is
            // lost here and faint ones are rounded. Encode from the RgbaPixels, not from this
            // image.
            bitmap.setPixelColour (x, y, juce::Colour (p[0], p[1], p[2], p[3]));
        }

    return image;
}

juce::MemoryBlock encodePng (const RgbaPixels& pixels, PngColourType type)
{
    jassert (pixels.width > 0 && pixels.height > 0);

    const int channels = type == PngColourType::rgba ? 4 : 2;
    const auto rowBytes = (size_t) pixels.width * (size_t) channels;

    // Raw rows in the file's channel layout.
    std::vector<std::uint8_t> raw (rowBytes * (size_t) pixels.height);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
        {
            const auto* p = pixels.pixel (x, y);
            auto* out = raw.data() + (size_t) y * rowBytes + (size_t) x * (size_t) channels;
            if (channels == 4)
            {
                out[0] = p[0]; out[1] = p[1]; out[2] = p[2]; out[3] = p[3];
            }
            else
            {
                out[0] = p[0]; out[1] = p[3];
            }
        }

    // Filtering: per row, the filter with the smallest sum of absolute (signed) residuals,
    // the usual heuristic of the PNG specification. Deterministic, since ties go to the lower filter.
    std::vector<std::uint8_t> filtered;
    // One extra byte per row holds the filter number: 60 x 19 RGBA pixels make 19 rows of 241
    // bytes, 4579 in all.
    filtered.reserve ((rowBytes + 1) * (size_t) pixels.height);
    const std::vector<std::uint8_t> zeros (rowBytes, 0);
    std::vector<std::uint8_t> candidate (rowBytes), best (rowBytes);

    for (int y = 0; y < pixels.height; ++y)
    {
        const auto* row = raw.data() + (size_t) y * rowBytes;
        // Points into raw, never into filtered, because readers predict from rows they have
        // already restored.
        const auto* prev = y > 0 ? raw.data() + (size_t) (y - 1) * rowBytes : zeros.data();
        long bestScore = -1;
        int bestFilter = 0;

        for (int filter = 0; filter < 5; ++filter)
        {
            filterRow (filter, row, prev, rowBytes, channels, candidate.data());
            long score = 0;
            // Residuals count by their distance from zero in either direction: 251 is read as -5
            // and adds 5, not 251.
            for (auto v : candidate)
                score += std::abs ((int) (std::int8_t) v);

            if (bestScore < 0 || score < bestScore)
            {
                bestScore = score;
                bestFilter = filter;
                // Swapping saves a copy. candidate gets the old buffer, which has the same length
                // and is fully overwritten by the next filterRow call.
                best.swap (candidate);
            }
        }

        filtered.push_back ((std::uint8_t) bestFilter);
        filtered.insert (filtered.end(), best.begin(), best.end());
    }

    // zlib stream (windowBits 0 means zlib's default: 15-bit window with the zlib header and Adler-32).
    juce::MemoryOutputStream compressed;
    {
        juce::GZIPCompressorOutputStream zipper (compressed, 9);
        zipper.write (filtered.data(), filtered.size());
        // Flushing ends the zlib stream, so it has to come after the last write and before
        // compressed is read.
        zipper.flush();
    }

    juce::MemoryOutputStream png;
    // An array rather than a string literal, so sizeof gives 8 with no terminating zero.
    const std::uint8_t signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    png.write (signature, sizeof (signature));

    const std::uint8_t ihdr[] = {
        (std::uint8_t) (pixels.width >> 24), (std::uint8_t) (pixels.width >> 16), (std::uint8_t) (pixels.width >> 8), (std::uint8_t) pixels.width,
        (std::uint8_t) (pixels.height >> 24), (std::uint8_t) (pixels.height >> 16), (std::uint8_t) (pixels.height >> 8), (std::uint8_t) pixels.height,
        8,                     // bit depth
        (std::uint8_t) type,   // colour type
        0,                     // compression method: deflate
        0,                     // filter method: adaptive
        0                      // interlace: none
    };
    writeChunk (png, "IHDR", ihdr, sizeof (ihdr));
    writeChunk (png, "IDAT", compressed.getData(), compressed.getDataSize());
    writeChunk (png, "IEND", nullptr, 0);

    return png.getMemoryBlock();
}

} // namespace trevask::resgen
