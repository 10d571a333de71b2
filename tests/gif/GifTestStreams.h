#pragma once

// Builds small GIF streams byte by byte, with an LZW encoder of the tests' own, so each test can
// state exactly which blocks, codes and sub-blocks the decoder sees.

#include "GIFDecoder.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace giftest
{

using Bytes = std::vector<juce::uint8>;

struct Rgb
{
    juce::uint8 red, green, blue;

    juce::uint32 opaqueARGB() const noexcept { return 0xff000000u | (juce::uint32) red << 16 | (juce::uint32) green << 8 | blue; }
};

struct Code
{
    int value, width;
};

struct LzwOptions
{
    int minimumCodeSize = 2;
    int leadingClearCodes = 1;
    bool clearWhenFull = true;
};

/** Encodes colour indices as GIF LZW codes, each with the width a decoder reads it at. */
inline std::vector<Code> encodeLzw (const std::vector<int>& indices, const LzwOptions& options)
{
    constexpr int maxCodes = 4096;
    const auto clearCode = 1 << options.minimumCodeSize;
    const auto endCode = clearCode + 1;

    std::vector<Code> codes;
    std::map<std::pair<int, int>, int> dictionary;
    int nextCode = 0;        // the encoder's next free entry
    int decoderNextCode = 0; // the decoder's, one entry behind: it adds an entry only on the code after
    bool firstAfterClear = true;

    const auto widthFor = [&] (int nextFree)
    {
        int bits = 0;

        while ((1 << bits) <= nextFree)
            ++bits;

        return std::min (12, std::max (options.minimumCodeSize + 1, bits));
    };

    const auto emit = [&] (int code)
    {
        codes.push_back ({ code, widthFor (decoderNextCode) });

        if (! firstAfterClear)
            decoderNextCode = std::min (maxCodes, decoderNextCode + 1);

        firstAfterClear = false;
    };

    const auto emitClear = [&]
    {
        codes.push_back ({ clearCode, widthFor (decoderNextCode) });
        dictionary.clear();
        nextCode = decoderNextCode = clearCode + 2;
        firstAfterClear = true;
    };

    nextCode = decoderNextCode = clearCode + 2;

    for (int i = 0; i < options.leadingClearCodes; ++i)
        emitClear();

    if (! indices.empty())
    {
        auto current = indices.front();

        for (size_t i = 1; i < indices.size(); ++i)
        {
            const auto next = indices[i];
            const auto found = dictionary.find ({ current, next });

            if (found != dictionary.end())
            {
                current = found->second;
                continue;
            }

            emit (current);

            if (nextCode < maxCodes)
                dictionary[{ current, next }] = nextCode++;
            else if (options.clearWhenFull)
                emitClear();

            current = next;
        }

        emit (current);
    }

    codes.push_back ({ endCode, widthFor (decoderNextCode) });
    return codes;
}

/** Packs codes least significant bit first, as GIF prescribes. */
inline Bytes packCodes (const std::vector<Code>& codes)
{
    Bytes bytes;
    juce::uint32 pending = 0;
    int pendingBits = 0;

    for (const auto& code : codes)
    {
        pending |= (juce::uint32) code.value << pendingBits;
        pendingBits += code.width;

        for (; pendingBits >= 8; pendingBits -= 8, pending >>= 8)
            bytes.push_back ((juce::uint8) (pending & 0xff));
    }

    if (pendingBits > 0)
        bytes.push_back ((juce::uint8) (pending & 0xff));

    return bytes;
}

inline void appendSubBlocks (Bytes& out, const Bytes& data, int maxBlockSize)
{
    for (size_t start = 0; start < data.size(); start += (size_t) maxBlockSize)
    {
        const auto length = std::min ((size_t) maxBlockSize, data.size() - start);
        out.push_back ((juce::uint8) length);
        out.insert (out.end(), data.begin() + (std::ptrdiff_t) start, data.begin() + (std::ptrdiff_t) (start + length));
    }
}

/** Reorders rows top to bottom into the order of the four interlace passes. */
inline std::vector<int> interlacedOrder (const std::vector<int>& indices, int width, int height)
{
    std::vector<int> stored;

    for (const auto& [firstRow, step] : { std::pair { 0, 8 }, { 4, 8 }, { 2, 4 }, { 1, 2 } })
        for (auto row = firstRow; row < height; row += step)
            stored.insert (stored.end(), indices.begin() + row * width, indices.begin() + (row + 1) * width);

    return stored;
}

struct TestImage
{
    int left = 0, top = 0, width = 1, height = 1;
    std::vector<int> indices;      // row by row, top to bottom
    std::vector<Rgb> localTable;
    bool interlaced = false;
    LzwOptions lzw;
    std::vector<Code> codes;       // written instead of encoding indices when given
    int declaredCodeSize = -1;     // the minimum code size byte, when it should lie
    int subBlockSize = 255;
    Bytes junkBeforeTerminator;    // more sub-blocks after the codes, as encoders may leave
};

class GifBuilder
{
public:
    GifBuilder (int screenWidth, int screenHeight, std::vector<Rgb> globalTable,
                int backgroundIndex = 0, const std::string& signature = "GIF89a")
    {
        stream.insert (stream.end(), signature.begin(), signature.end());
        appendShort (screenWidth);
        appendShort (screenHeight);
        stream.push_back (globalTable.empty() ? 0 : (juce::uint8) (0x80 | tableSizeBits (globalTable.size())));
        stream.push_back ((juce::uint8) backgroundIndex);
        stream.push_back (0);
        appendTable (globalTable);
    }

    /** Disposal method 1 leaves the image in place; 2 restores its area to the background, 3 to
        what was there before it. */
    GifBuilder& graphicControl (int transparentIndex, int disposalMethod = 1)
    {
        const auto packed = (juce::uint8) (disposalMethod << 2 | (transparentIndex >= 0 ? 1 : 0));
        return bytes ({ 0x21, 0xf9, 4, packed, 3, 0, (juce::uint8) std::max (0, transparentIndex), 0 });
    }

    GifBuilder& bytes (const Bytes& raw)
    {
        stream.insert (stream.end(), raw.begin(), raw.end());
        return *this;
    }

    GifBuilder& image (const TestImage& picture)
    {
        stream.push_back (0x2c);
        appendShort (picture.left);
        appendShort (picture.top);
        appendShort (picture.width);
        appendShort (picture.height);

        juce::uint8 packed = picture.interlaced ? 0x40 : 0;

        if (! picture.localTable.empty())
            packed |= (juce::uint8) (0x80 | tableSizeBits (picture.localTable.size()));

        stream.push_back (packed);
        appendTable (picture.localTable);

        stream.push_back ((juce::uint8) (picture.declaredCodeSize >= 0 ? picture.declaredCodeSize : picture.lzw.minimumCodeSize));

        const auto stored = picture.interlaced ? interlacedOrder (picture.indices, picture.width, picture.height) : picture.indices;
        appendSubBlocks (stream, packCodes (picture.codes.empty() ? encodeLzw (stored, picture.lzw) : picture.codes), picture.subBlockSize);
        appendSubBlocks (stream, picture.junkBeforeTerminator, 255);
        stream.push_back (0);
        return *this;
    }

    Bytes finish (bool withTrailer = true) const
    {
        auto result = stream;

        if (withTrailer)
            result.push_back (0x3b);

        return result;
    }

private:
    static int tableSizeBits (size_t numEntries)
    {
        int bits = 0;

        while ((size_t) (2 << bits) < numEntries)
            ++bits;

        return bits;
    }

    void appendShort (int value)
    {
        stream.push_back ((juce::uint8) (value & 0xff));
        stream.push_back ((juce::uint8) ((value >> 8) & 0xff));
    }

    void appendTable (std::vector<Rgb> table)
    {
        if (table.empty())
            return;

        table.resize ((size_t) (2 << tableSizeBits (table.size())), Rgb { 0, 0, 0 });

        for (const auto& entry : table)
            stream.insert (stream.end(), { entry.red, entry.green, entry.blue });
    }

    Bytes stream;
};

//==============================================================================
struct DecodedFrame
{
    juce::Image image;
    juce::Rectangle<float> bounds;
};

struct DecodedStream
{
    bool opened = false;
    juce::PixelARGB backgroundColour;
    std::vector<DecodedFrame> frames; // one per readNextFrame call that found an image
};

/** Opens the bytes and calls readNextFrame until the stream is used up. */
inline DecodedStream decodeAll (const Bytes& bytes)
{
    juce::MemoryInputStream stream (bytes.data(), bytes.size(), false);
    std::unique_ptr<jif::GIFDecoder> decoder;
    DecodedStream decoded;
    decoded.opened = jif::GIFDecoder::open (decoder, stream);
    decoded.backgroundColour = decoder->backgroundColour;

    if (! decoded.opened)
        return decoded;

    // A call that finds no image leaves imageBounds alone, so a marker tells the calls apart.
    const juce::Rectangle<float> noNewImage (-1.0f, -1.0f, -1.0f, -1.0f);

    while (! stream.isExhausted())
    {
        decoder->imageBounds = noNewImage;
        decoder->readNextFrame();

        if (decoder->imageBounds != noNewImage)
            decoded.frames.push_back ({ decoder->image, decoder->imageBounds });
    }

    return decoded;
}

/** Unpremultiplied ARGB of every pixel, row by row; fully transparent pixels read as 0. */
inline std::vector<juce::uint32> argbPixels (const juce::Image& image)
{
    std::vector<juce::uint32> pixels;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            pixels.push_back (image.getPixelAt (x, y).getARGB());

    return pixels;
}

/** Where two pictures of one size first differ, with both colours there; empty when they are the same. */
inline std::string firstDifference (const juce::Image& expected, const juce::Image& actual)
{
    if (expected.getBounds() != actual.getBounds())
        return "sized " + actual.getBounds().toString().toStdString() + " instead of " + expected.getBounds().toString().toStdString();

    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
            if (expected.getPixelAt (x, y) != actual.getPixelAt (x, y))
                return "at " + std::to_string (x) + ", " + std::to_string (y) + ": " + actual.getPixelAt (x, y).toString().toStdString()
                     + " instead of " + expected.getPixelAt (x, y).toString().toStdString();

    return {};
}

/** What the decoder should produce for the given indices and palette. */
inline std::vector<juce::uint32> expectedPixels (const std::vector<int>& indices, const std::vector<Rgb>& table,
                                                 int transparentIndex = -1)
{
    std::vector<juce::uint32> pixels;

    for (const auto index : indices)
        pixels.push_back (index == transparentIndex ? 0u : table[(size_t) index].opaqueARGB());

    return pixels;
}

//==============================================================================
struct NamedGif
{
    std::string name;
    Bytes gif;
};

constexpr int disposingTransparentIndex = 7;

inline std::vector<Rgb> disposingColours()
{
    return { { 10, 20, 30 }, { 230, 40, 40 }, { 40, 200, 60 }, { 50, 70, 240 },
             { 240, 220, 30 }, { 160, 40, 200 }, { 30, 210, 210 }, { 200, 100, 50 } };
}

/** Colours 0 to 6 in a pattern of its own per seed; with gaps, every fifth pixel is entry 7. */
inline TestImage disposingPatch (int left, int top, int width, int height, int seed, bool withGaps)
{
    TestImage picture;
    picture.left = left;
    picture.top = top;
    picture.width = width;
    picture.height = height;
    picture.lzw.minimumCodeSize = 3;

    for (int i = 0; i < width * height; ++i)
        picture.indices.push_back (withGaps && (i + seed) % 5 == 0 ? disposingTransparentIndex
                                                                   : (3 * (i % width) + 5 * (i / width) + seed) % 7);

    return picture;
}

/** Animations on a 12 x 10 screen whose images are disposed of in each of the ways GIF89a defines:
    left in place (1, and 0 where an image has no graphic control extension), cleared to the
    background (2) and restored to what was there before (3). Images overlap what earlier ones left,
    entry 7 is transparent where an extension says so, and the screen's background entry is a colour
    of its own, so that restoring to it rather than to transparency would show. */
inline std::vector<NamedGif> disposingAnimations()
{
    constexpr int transparentIndex = disposingTransparentIndex;
    const auto colours = disposingColours();
    constexpr int backgroundIndex = 3;

    const auto patch = disposingPatch;

    const auto screen = [&] { return GifBuilder (12, 10, colours, backgroundIndex); };

    auto mostlyClear = patch (0, 0, 12, 10, 0, false);

    for (size_t i = 0; i < mostlyClear.indices.size(); ++i)
        if (i % 13 != 0)
            mostlyClear.indices[i] = transparentIndex;

    return {
        { "restore-to-background",
          screen().graphicControl (transparentIndex, 1).image (patch (0, 0, 12, 10, 0, true))
                  .graphicControl (transparentIndex, 2).image (patch (2, 1, 5, 4, 1, true))
                  .graphicControl (transparentIndex, 1).image (patch (5, 4, 3, 3, 2, true))
                  .graphicControl (transparentIndex, 2).image (patch (0, 6, 4, 3, 3, true))
                  .graphicControl (-1, 2).image (patch (9, 8, 2, 2, 4, false))
                  .graphicControl (transparentIndex, 1).image (patch (3, 3, 6, 5, 5, true))
                  .finish() },

        { "restore-to-previous",
          screen().graphicControl (transparentIndex, 1).image (patch (0, 0, 12, 10, 0, true))
                  .graphicControl (transparentIndex, 3).image (patch (1, 1, 4, 4, 1, true))
                  .graphicControl (transparentIndex, 3).image (patch (3, 2, 4, 4, 2, true))
                  .graphicControl (transparentIndex, 1).image (patch (6, 5, 3, 3, 3, true))
                  .graphicControl (transparentIndex, 3).image (patch (5, 6, 5, 2, 4, true))
                  .graphicControl (transparentIndex, 2).image (patch (0, 0, 2, 2, 5, false))
                  .graphicControl (transparentIndex, 3).image (patch (1, 1, 3, 3, 6, true))
                  .graphicControl (-1, 1).image (patch (10, 8, 2, 2, 0, false))
                  .finish() },

        // The first image is disposed of before anything else was shown, and one has no extension.
        // That one follows an image left in place: ImageMagick carries the disposal of the last
        // extension over to an image without one, where GIF89a gives that image none.
        { "disposals-from-the-start",
          screen().graphicControl (transparentIndex, 3).image (patch (1, 1, 6, 4, 1, true))
                  .graphicControl (transparentIndex, 2).image (patch (4, 3, 5, 5, 2, true))
                  .graphicControl (transparentIndex, 1).image (patch (8, 1, 3, 3, 3, true))
                  .image (patch (0, 4, 2, 6, 4, false))
                  .graphicControl (transparentIndex, 3).image (mostlyClear)
                  .graphicControl (transparentIndex, 2).image (patch (7, 0, 4, 4, 5, true))
                  .graphicControl (transparentIndex, 1).image (patch (2, 2, 3, 3, 6, true))
                  .finish() },    };
}

/** Disposing images reaching past the right and bottom edges of a 12 x 10 screen, which show only
    their part on the screen and restore only that part; one wholly beyond shows nothing and restores
    nothing, whether or not the image before it is disposed of. ImageMagick refuses to read such
    images, so only the player's own paints are compared. */
inline NamedGif imagesPastTheEdges()
{
    constexpr int transparentIndex = disposingTransparentIndex;
    const auto patch = disposingPatch;
    const auto screen = [] { return GifBuilder (12, 10, disposingColours(), 3); };

    return { "images-past-the-edges",
      screen().graphicControl (transparentIndex, 1).image (patch (0, 0, 12, 10, 0, true))
              .graphicControl (transparentIndex, 2).image (patch (9, 7, 5, 4, 1, true))
              .graphicControl (transparentIndex, 3).image (patch (8, 2, 6, 3, 2, true))
              .graphicControl (transparentIndex, 2).image (patch (20, 3, 2, 2, 3, false))
              .graphicControl (transparentIndex, 1).image (patch (2, 8, 3, 5, 4, true))
              .graphicControl (-1, 3).image (patch (12, 10, 2, 2, 5, false))
              .graphicControl (-1, 1).image (patch (3, 0, 2, 2, 6, false))
              .finish() };
}

} // namespace giftest
