// The embedded resources, read back through BinaryData and checked against the expected sizes and
// colour types and against the files in resources/. PNG headers and the GIF's block structure are
// parsed here, independently of the product's decoder.

#include "BinaryData.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#ifndef TREVASK_HAS_ANIMATION
 // A build without the animation must define this as 0 itself. The value has to agree with the
 // resources compiled into BinaryData, since the tables below name their symbols directly and a
 // missing one does not compile.
 #define TREVASK_HAS_ANIMATION 1
#endif

namespace
{

//==============================================================================
// Every resource: file, identifier, size and colour type.

enum class ColourType : int
{
    // The values are those of the colour type byte in a PNG header, so the header test can compare
    // them with that byte after a plain cast.
    greyAlpha = 4,
    rgba = 6
};

// One row of the picture table, filled by position: the TREVASK_RESOURCE macro supplies the first
// three members, so their order must stay as it is.
struct PngCase
{
    const char* identifier;   // BinaryData identifier
    const char* data;         // BinaryData::<identifier>
    int size;                 // BinaryData::<identifier>Size
    const char* fileName;     // the original file name
    const char* sourcePath;   // path below resources/
    int width;
    int height;
    ColourType colourType;
    bool opaque;              // "PNG, RGBA, opaque": every alpha is 255
};

// Printed by GoogleTest (and so by ctest) in place of the raw bytes of a case.
void PrintTo (const PngCase& c, std::ostream* os) { *os << c.fileName; }

// Gives three initialisers that cannot drift apart: TREVASK_RESOURCE (logo_png) becomes
// "logo_png", BinaryData::logo_png and BinaryData::logo_pngSize.
#define TREVASK_RESOURCE(id) #id, BinaryData::id, BinaryData::id##Size

const PngCase pngCases[] = {
    { TREVASK_RESOURCE (arrowleft30_png),    "arrow-left-30.png",    "arrow-left-30.png",    20,   20,   ColourType::rgba,      false },
    { TREVASK_RESOURCE (arrowright30_png),   "arrow-right-30.png",   "arrow-right-30.png",   20,   20,   ColourType::rgba,      false },
    { TREVASK_RESOURCE (bypassred_png),      "bypass-red.png",       "bypass-red.png",       60,   19,   ColourType::rgba,      false },
    { TREVASK_RESOURCE (bypasswhite_png),    "bypass-white.png",     "bypass-white.png",     60,   19,   ColourType::rgba,      false },
    { TREVASK_RESOURCE (help20_png),         "help-20.png",          "help-20.png",          20,   20,   ColourType::rgba,      false },
    { TREVASK_RESOURCE (logo_png),           "logo.png",             "logo.png",             133,  38,   ColourType::rgba,      true  },
    { TREVASK_RESOURCE (Nolvane2_png),       "Nolvane2.png",         "Nolvane2.png",         100,  30,   ColourType::greyAlpha, false },
    { TREVASK_RESOURCE (phaser_png),         "phaser.png",           "phaser.png",           64,   1984, ColourType::rgba,      true  },
    { TREVASK_RESOURCE (syncred_png),        "sync-red.png",         "sync-red.png",         45,   19,   ColourType::rgba,      false },
    { TREVASK_RESOURCE (syncwhite_png),      "sync-white.png",       "sync-white.png",       45,   19,   ColourType::rgba,      false },
    { TREVASK_RESOURCE (Trevask_Help_png),   "Trevask Help.png",     "Trevask Help.png",     450,  350,  ColourType::rgba,      false },
    { TREVASK_RESOURCE (youtubeBW_png),      "you-tube-BW.png",      "you-tube-BW.png",      48,   20,   ColourType::greyAlpha, false },
    // The same pictures at twice the size, for windows shown at 150 % and more.
    { TREVASK_RESOURCE (arrowleft302x_png),  "arrow-left-30@2x.png", "arrow-left-30@2x.png", 40,   40,   ColourType::rgba,      false },
    { TREVASK_RESOURCE (arrowright302x_png), "arrow-right-30@2x.png", "arrow-right-30@2x.png", 40, 40,   ColourType::rgba,      false },
    { TREVASK_RESOURCE (bypassred2x_png),    "bypass-red@2x.png",    "bypass-red@2x.png",    120,  38,   ColourType::rgba,      false },
    { TREVASK_RESOURCE (bypasswhite2x_png),  "bypass-white@2x.png",  "bypass-white@2x.png",  120,  38,   ColourType::rgba,      false },
    { TREVASK_RESOURCE (help202x_png),       "help-20@2x.png",       "help-20@2x.png",       40,   40,   ColourType::rgba,      false },
    { TREVASK_RESOURCE (logo2x_png),         "logo@2x.png",          "logo@2x.png",          266,  76,   ColourType::rgba,      true  },
    { TREVASK_RESOURCE (Nolvane22x_png),     "Nolvane2@2x.png",      "Nolvane2@2x.png",      200,  60,   ColourType::greyAlpha, false },
    { TREVASK_RESOURCE (phaser2x_png),       "phaser@2x.png",        "phaser@2x.png",        128,  3968, ColourType::rgba,      true  },
    { TREVASK_RESOURCE (syncred2x_png),      "sync-red@2x.png",      "sync-red@2x.png",      90,   38,   ColourType::rgba,      false },
    { TREVASK_RESOURCE (syncwhite2x_png),    "sync-white@2x.png",    "sync-white@2x.png",    90,   38,   ColourType::rgba,      false },
    { TREVASK_RESOURCE (Trevask_Help2x_png), "Trevask Help@2x.png",  "Trevask Help@2x.png",  900,  700,  ColourType::rgba,      false },
    { TREVASK_RESOURCE (youtubeBW2x_png),    "you-tube-BW@2x.png",   "you-tube-BW@2x.png",   96,   40,   ColourType::greyAlpha, false },
#if TREVASK_HAS_ANIMATION
    { TREVASK_RESOURCE (Trevask_Filler_png), "Trevask Filler.png",   "Trevask Filler.png",   170,  40,   ColourType::rgba,      false },
    { TREVASK_RESOURCE (Trevask_Filler2x_png), "Trevask Filler@2x.png", "Trevask Filler@2x.png", 340, 80, ColourType::rgba,      false },
    { TREVASK_RESOURCE (nolvanewhite_png),   "nolvane-white.png",    "nolvane-white.png",    85,   20,   ColourType::greyAlpha, false },
    { TREVASK_RESOURCE (red20histoicon_png), "red-20-histo-icon.png", "red-20-histo-icon.png", 20, 20,   ColourType::rgba,      false },
    { TREVASK_RESOURCE (white20histoicon_png), "white-20-histo-icon.png", "white-20-histo-icon.png", 20, 20, ColourType::rgba,  false },
#else
    // The Audio Unit build carries the 230 x 40 filler under the same name.
    { TREVASK_RESOURCE (Trevask_Filler_png), "Trevask Filler.png",   "au/Trevask Filler.png", 230, 40,   ColourType::rgba,      false },
    { TREVASK_RESOURCE (Trevask_Filler2x_png), "Trevask Filler@2x.png", "au/Trevask Filler@2x.png", 460, 80, ColourType::rgba,  false },
#endif
};

struct ResourceEntry
{
    const char* identifier;
    const char* data;
    int size;
    const char* fileName;
    const char* sourcePath;
};

// Copies the fields that fit any format out of pngCases and adds the GIF, which has no PNG header
// to table. The entries own nothing; their pointers refer to static data.
std::vector<ResourceEntry> allResources()
{
    std::vector<ResourceEntry> entries;
    for (const auto& c : pngCases)
        entries.push_back ({ c.identifier, c.data, c.size, c.fileName, c.sourcePath });
#if TREVASK_HAS_ANIMATION
    entries.push_back ({ TREVASK_RESOURCE (phaserBG_gif), "phaser-BG.gif", "phaser-BG.gif" });
#endif
    return entries;
}

#if TREVASK_HAS_ANIMATION
// Written by hand, not derived from the table, so that a row dropped by mistake is noticed: 24
// pictures common to both builds, 5 more here and the GIF.
constexpr int expectedResourceCount = 30;
#else
constexpr int expectedResourceCount = 26;
#endif

juce::File resourceFile (const char* sourcePath)
{
    return juce::File (TREVASK_SOURCE_DIR).getChildFile ("resources").getChildFile (sourcePath);
}

// Plain char may be signed; as unsigned bytes, values from 0x80 up, such as the 0x89 that opens a
// PNG, stay positive in shifts and comparisons.
const std::uint8_t* bytes (const char* data)
{
    return reinterpret_cast<const std::uint8_t*> (data);
}

// Reads the byte order of PNG. Each byte is widened before the shift, because a top byte of 0x80
// or more shifted as int would reach the sign bit. The caller makes sure that four bytes are
// there.
std::uint32_t bigEndian32 (const std::uint8_t* p)
{
    return ((std::uint32_t) p[0] << 24) | ((std::uint32_t) p[1] << 16) | ((std::uint32_t) p[2] << 8) | (std::uint32_t) p[3];
}

// Reads the byte order of GIF: 0x80 0x02 gives 0x80 + 0x200 = 640.
int littleEndian16 (const std::uint8_t* p)
{
    return p[0] | (p[1] << 8);
}

// The CRC-32 that PNG uses, computed bit by bit in its reflected form, so low bits go first. It
// does without a table, as the tests feed it just 17 bytes at a time.
std::uint32_t crc32 (const std::uint8_t* data, size_t size)
{
    std::uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < size; ++i)
    {
        c ^= data[i];
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xffffffffu;
}

// The stream reads the caller's memory without copying it, so data has to stay alive until the
// call returns. Data that cannot be decoded gives an invalid image, which callers test for before
// they touch pixels.
juce::Image decodePng (const char* data, int size)
{
    juce::PNGImageFormat format;
    juce::MemoryInputStream stream (data, (size_t) size, false);
    return format.decodeImage (stream);
}

// GoogleTest allows only letters, digits and underscores in these names, and each must be unique
// in its suite. A BinaryData identifier meets both rules; a file name with dots and hyphens does
// not.
std::string testName (const char* identifier)
{
    return identifier;
}

//==============================================================================
// Identifiers, lookup by name, original file names, and lengths against the files.

TEST (EmbeddedResources, BinaryDataListsExactlyTheResourcesOfTheTable)
{
    const auto expected = allResources();
    // The loop below looks only for tabled names, so an untabled resource in BinaryData would pass
    // it; the two counts catch that.
    ASSERT_EQ (BinaryData::namedResourceListSize, expectedResourceCount);
    ASSERT_EQ ((int) expected.size(), expectedResourceCount);

    for (const auto& entry : expected)
    {
        SCOPED_TRACE (entry.identifier);
        int found = 0;
        for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        {
            if (std::strcmp (BinaryData::namedResourceList[i], entry.identifier) == 0)
            {
                ++found;
                EXPECT_STREQ (BinaryData::originalFilenames[i], entry.fileName);
            }
        }
        EXPECT_EQ (found, 1);
    }
}

TEST (EmbeddedResources, NamedLookupGivesTheSameBytesAndLength)
{
    for (const auto& entry : allResources())
    {
        SCOPED_TRACE (entry.identifier);
        // Starts at an impossible length, so a lookup that leaves size alone cannot pass.
        int size = -1;
        const auto* data = BinaryData::getNamedResource (entry.identifier, size);
        // Compares addresses, not contents: the lookup has to return the very array the symbol
        // names.
        EXPECT_EQ (data, entry.data);
        EXPECT_EQ (size, entry.size);
        const auto* original = BinaryData::getNamedResourceOriginalFilename (entry.identifier);
        ASSERT_NE (original, nullptr);
        EXPECT_STREQ (original, entry.fileName);
    }

    // A nonzero start shows that a failed lookup writes 0 itself.
    int size = 12345;
    EXPECT_EQ (BinaryData::getNamedResource ("no_such_resource_png", size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (EmbeddedResources, LengthConstantsAndBytesMatchTheFilesInResources)
{
    for (const auto& entry : allResources())
    {
        SCOPED_TRACE (entry.sourcePath);
        const auto file = resourceFile (entry.sourcePath);
        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();

        juce::MemoryBlock contents;
        ASSERT_TRUE (file.loadFileAsData (contents));
        EXPECT_EQ ((juce::int64) entry.size, file.getSize());
        // Must stop the test on a mismatch, because memcmp reads contents.getSize() bytes from the
        // embedded array and could otherwise run past its end.
        ASSERT_EQ ((size_t) entry.size, contents.getSize());
        EXPECT_EQ (std::memcmp (contents.getData(), entry.data, contents.getSize()), 0);
    }
}

#if TREVASK_HAS_ANIMATION
TEST (EmbeddedResources, TheAudioUnitFillerIsTheWiderStrip)
{
    // The Audio Unit's file is not in this build's BinaryData; check it on disk.
    juce::MemoryBlock contents;
    ASSERT_TRUE (resourceFile ("au/Trevask Filler.png").loadFileAsData (contents));
    const auto* p = static_cast<const std::uint8_t*> (contents.getData());
    // 33 bytes hold the 8-byte signature and the whole IHDR chunk: 4 for the length, 4 for the
    // type, 13 of data, 4 for the CRC. The fixed offsets below all lie inside them.
    ASSERT_GE (contents.getSize(), (size_t) 33);
    EXPECT_EQ (bigEndian32 (p + 16), 230u);
    EXPECT_EQ (bigEndian32 (p + 20), 40u);
    EXPECT_EQ (p[24], 8);
    EXPECT_EQ (p[25], 6);

    const auto image = decodePng (static_cast<const char*> (contents.getData()), (int) contents.getSize());
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getPixelAt (115, 5).getAlpha(), 204); // black at 80 % away from the softened edges
}
#endif

//==============================================================================
// Every PNG: header as tabled, decodes to the tabled size, opaque where the table says so.

class EmbeddedPng : public ::testing::TestWithParam<PngCase> {};

// Reads the raw bytes without an image library, so an error in a decoder cannot hide one in the
// file.
TEST_P (EmbeddedPng, HeaderHasTheTabledSizeAndFormat)
{
    const auto& c = GetParam();
    ASSERT_GE (c.size, 8 + 25);
    const auto* p = bytes (c.data);

    const std::uint8_t signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    ASSERT_EQ (std::memcmp (p, signature, 8), 0);

    // The first chunk is IHDR, 13 bytes, with a valid CRC.
    EXPECT_EQ (bigEndian32 (p + 8), 13u);
    ASSERT_EQ (std::memcmp (p + 12, "IHDR", 4), 0);
    // A chunk's CRC covers type and data but not the length field: 4 + 13 = 17 bytes from offset
    // 12, and the stored value follows at 12 + 17 = 29.
    EXPECT_EQ (bigEndian32 (p + 29), crc32 (p + 12, 17));

    EXPECT_EQ (bigEndian32 (p + 16), (std::uint32_t) c.width);
    EXPECT_EQ (bigEndian32 (p + 20), (std::uint32_t) c.height);
    EXPECT_EQ (p[24], 8) << "bit depth";
    EXPECT_EQ (p[25], (int) c.colourType) << "colour type";
    EXPECT_EQ (p[26], 0) << "compression method";
    EXPECT_EQ (p[27], 0) << "filter method";
    EXPECT_EQ (p[28], 0) << "interlace method";

    // Walk the chunks: they end with IEND exactly at the end of the data.
    size_t pos = 8;
    std::string lastType;
    // The smallest chunk is 12 bytes: length, type and CRC around no data. A shorter remainder
    // ends the loop with pos below the size, which the check after it reports.
    while (pos + 12 <= (size_t) c.size)
    {
        const auto length = bigEndian32 (p + pos);
        lastType.assign (reinterpret_cast<const char*> (p + pos + 4), 4);
        pos += 12 + length;
    }
    EXPECT_EQ (pos, (size_t) c.size);
    EXPECT_EQ (lastType, "IEND");
}

TEST_P (EmbeddedPng, DecodesToTheTabledSize)
{
    const auto& c = GetParam();
    const auto image = decodePng (c.data, c.size);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), c.width);
    EXPECT_EQ (image.getHeight(), c.height);
}

TEST_P (EmbeddedPng, OpaqueImagesAreOpaqueAndTheOthersUseTransparency)
{
    const auto& c = GetParam();
    const auto image = decodePng (c.data, c.size);
    ASSERT_TRUE (image.isValid());

    int transparentPixels = 0;
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (bitmap.getPixelColour (x, y).getAlpha() != 255)
                ++transparentPixels;

    // Every alpha below 255 was counted, not just 0, so a softened edge is enough for a picture
    // tabled as not opaque.
    if (c.opaque)
        EXPECT_EQ (transparentPixels, 0);
    else
        EXPECT_GT (transparentPixels, 0);
}

INSTANTIATE_TEST_SUITE_P (EveryImage, EmbeddedPng, ::testing::ValuesIn (pngCases),
                          [] (const ::testing::TestParamInfo<PngCase>& param) { return testName (param.param.identifier); });

//==============================================================================
// The film strip.

TEST (EmbeddedResources, FilmStripHoldsThirtyOnePicturesOfSixtyFourPixels)
{
    const auto strip = decodePng (BinaryData::phaser_png, BinaryData::phaser_pngSize);
    ASSERT_TRUE (strip.isValid());
    EXPECT_EQ (strip.getWidth(), 64);
    // 31 * 64 = 1984 rows, stacked from top to bottom: picture 0 takes rows 0 to 63, picture 30
    // rows 1920 to 1983.
    EXPECT_EQ (strip.getHeight(), 31 * 64);
    EXPECT_EQ (strip.getHeight() % 31, 0);

    // The pointer turns: neighbouring pictures differ, and the first differs from the last.
    auto picture = [&] (int i) { return strip.getClippedImage ({ 0, i * 64, 64, 64 }); };
    auto differs = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return true;
        return false;
    };

    for (int i = 1; i < 31; ++i)
        EXPECT_TRUE (differs (picture (i - 1), picture (i))) << "pictures " << i - 1 << " and " << i;

    // Dark knob on black: the corners are black.
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ (picture (i).getPixelAt (0, 0), juce::Colours::black) << "picture " << i;
}

//==============================================================================
// Red and white pairs: one alpha mask, two colours.

struct PairCase
{
    const char* name;
    const char* red;
    int redSize;
    const char* white;
    int whiteSize;
};

const PairCase pairCases[] = {
    { "bypass", BinaryData::bypassred_png, BinaryData::bypassred_pngSize, BinaryData::bypasswhite_png, BinaryData::bypasswhite_pngSize },
    { "sync", BinaryData::syncred_png, BinaryData::syncred_pngSize, BinaryData::syncwhite_png, BinaryData::syncwhite_pngSize },
#if TREVASK_HAS_ANIMATION
    { "histo", BinaryData::red20histoicon_png, BinaryData::red20histoicon_pngSize, BinaryData::white20histoicon_png, BinaryData::white20histoicon_pngSize },
#endif
};

void PrintTo (const PairCase& c, std::ostream* os) { *os << c.name; }

class RedWhitePair : public ::testing::TestWithParam<PairCase> {};

TEST_P (RedWhitePair, HaveIdenticalAlphaMasksAndDifferOnlyInColour)
{
    const auto& c = GetParam();
    const auto red = decodePng (c.red, c.redSize);
    const auto white = decodePng (c.white, c.whiteSize);
    ASSERT_TRUE (red.isValid());
    ASSERT_TRUE (white.isValid());
    // Needed before the loop, which walks red's size: outside its bounds an image reports a
    // transparent colour, and the alpha comparison would then blame the mask instead of the size.
    ASSERT_EQ (red.getBounds(), white.getBounds());

    int opaquePixels = 0;
    for (int y = 0; y < red.getHeight(); ++y)
        for (int x = 0; x < red.getWidth(); ++x)
        {
            const auto r = red.getPixelAt (x, y);
            const auto w = white.getPixelAt (x, y);
            ASSERT_EQ (r.getAlpha(), w.getAlpha()) << "pixel " << x << ", " << y;

            // Colour is judged only where alpha is 255. Images with transparency are held with
            // premultiplied alpha, so a half-transparent pixel converted back may be off by
            // rounding and miss the exact value.
            if (r.getAlpha() == 255)
            {
                ++opaquePixels;
                EXPECT_EQ (r.getARGB(), 0xffff3366u) << "pixel " << x << ", " << y;
                EXPECT_EQ (w.getARGB(), 0xffffffffu) << "pixel " << x << ", " << y;
            }
        }

    // Without this, a pair with no fully opaque pixel would pass with its colours unchecked.
    EXPECT_GT (opaquePixels, 0);
}

INSTANTIATE_TEST_SUITE_P (SwitchPictures, RedWhitePair, ::testing::ValuesIn (pairCases),
                          [] (const ::testing::TestParamInfo<PairCase>& param) { return std::string (param.param.name); });

//==============================================================================
// The animation, walked block by block (GIF89a specification), independently of jif::GIFDecoder.

#if TREVASK_HAS_ANIMATION

struct GifImage
{
    int left = 0, top = 0, width = 0, height = 0;
    // From here on the defaults differ from what the tests expect, as -1 or the opposite flag, so
    // a field that was never read makes a test fail.
    bool hadControlExtension = false;
    int disposal = -1;
    bool transparencyFlag = false;
    int transparentIndex = -1;
    int delay = -1;
    bool localColourTable = true;
    bool interlaced = true;
    int minimumCodeSize = -1;
    std::vector<std::uint8_t> lzwData; // the data sub-blocks joined
};

struct GifFile
{
    std::string signature;
    int screenWidth = 0, screenHeight = 0;
    bool globalColourTable = false;
    int globalColourTableEntries = 0;
    int backgroundIndex = -1;
    std::vector<std::array<std::uint8_t, 3>> palette;
    int netscapeExtensions = 0;
    // Stays -1 if no loop extension was found; 0 in the file means repeat for ever.
    int loopCount = -1;
    int commentExtensions = 0;
    int otherExtensions = 0;
    std::vector<GifImage> images;
    bool trailerIsLastByte = false;
    // Empty after a complete walk. Otherwise it holds the problem that ended the walk, and the
    // other fields hold what was read up to there.
    std::string error;
};

// Reads the GIF structure from front to back with one cursor, pos, which walk() and
// readSubBlocks() both advance; need() asks whether enough bytes remain and moves nothing. The
// bytes are not copied and must outlive the walker. Each walker serves for a single walk, as the
// header check counts from pos, which has to be 0 then.
class GifWalker
{
public:
    GifWalker (const std::uint8_t* d, size_t n) : data (d), size (n) {}

    GifFile walk()
    {
        GifFile gif;
        if (! need (13)) return fail (gif, "short header");
        gif.signature.assign (reinterpret_cast<const char*> (data), 6);
        gif.screenWidth = littleEndian16 (data + 6);
        gif.screenHeight = littleEndian16 (data + 8);
        const auto packed = data[10];
        gif.globalColourTable = (packed & 0x80) != 0;
        // The low three bits hold n for a table of 2 to the power n + 1 colours: 6 gives 2 << 6 =
        // 128.
        gif.globalColourTableEntries = 2 << (packed & 7);
        gif.backgroundIndex = data[11];
        pos = 13;

        if (gif.globalColourTable)
        {
            if (! need ((size_t) gif.globalColourTableEntries * 3)) return fail (gif, "short colour table");
            for (int i = 0; i < gif.globalColourTableEntries; ++i)
                gif.palette.push_back ({ data[pos + (size_t) i * 3], data[pos + (size_t) i * 3 + 1], data[pos + (size_t) i * 3 + 2] });
            pos += (size_t) gif.globalColourTableEntries * 3;
        }

        std::optional<GifImage> pending; // control extension waiting for its image

        while (pos < size)
        {
            const auto introducer = data[pos++];

            if (introducer == 0x3b)
            {
                gif.trailerIsLastByte = pos == size;
                return gif;
            }

            if (introducer == 0x21)
            {
                if (! need (1)) return fail (gif, "short extension");
                const auto label = data[pos++];

                if (label == 0xf9)
                {
                    // A size byte of 4, a packed byte, two of delay, the transparent index and the
                    // closing 0 make six. need() comes first so that the two reads after it stay
                    // inside the data.
                    if (! need (6) || data[pos] != 4 || data[pos + 5] != 0) return fail (gif, "bad graphic control extension");
                    if (pending) return fail (gif, "two graphic control extensions before one image");
                    GifImage image;
                    image.hadControlExtension = true;
                    // The packed byte carries the disposal in bits 2 to 4 and the transparency
                    // flag in bit 0: 0x05 gives disposal 1 and the flag set.
                    image.disposal = (data[pos + 1] >> 2) & 7;
                    image.transparencyFlag = (data[pos + 1] & 1) != 0;
                    image.delay = littleEndian16 (data + pos + 2);
                    image.transparentIndex = data[pos + 4];
                    pending = image;
                    pos += 6;
                    // This block was consumed whole, its closing 0 included, so it must not reach
                    // the sub-block reader below.
                    continue;
                }

                std::vector<std::uint8_t> blocks;
                std::vector<size_t> blockSizes;
                // The sizes are kept as well, since joining the sub-blocks loses the borders that
                // tell the loop extension apart.
                if (! readSubBlocks (blocks, &blockSizes)) return fail (gif, "bad extension sub-blocks");

                if (label == 0xff)
                {
                    const bool netscape = ! blockSizes.empty() && blockSizes[0] == 11
                                          && std::memcmp (blocks.data(), "NETSCAPE2.0", 11) == 0;
                    // In the joined bytes the second sub-block starts at index 11: its id 1, then
                    // the loop count, low byte first. The size conditions come first and keep
                    // blocks[11] to blocks[13] in range.
                    if (netscape && blockSizes.size() == 2 && blockSizes[1] == 3 && blocks[11] == 1)
                    {
                        ++gif.netscapeExtensions;
                        gif.loopCount = blocks[12] | (blocks[13] << 8);
                    }
                    else
                        ++gif.otherExtensions;
                }
                else if (label == 0xfe)
                    ++gif.commentExtensions;
                else
                    ++gif.otherExtensions;
                continue;
            }

            if (introducer == 0x2c)
            {
                if (! need (10)) return fail (gif, "short image descriptor");
                // Takes over the waiting control values, or plain defaults with
                // hadControlExtension false. The reset that follows ties them to one image and
                // lets the next control extension through.
                GifImage image = pending.value_or (GifImage {});
                pending.reset();
                image.left = littleEndian16 (data + pos);
                image.top = littleEndian16 (data + pos + 2);
                image.width = littleEndian16 (data + pos + 4);
                image.height = littleEndian16 (data + pos + 6);
                const auto imagePacked = data[pos + 8];
                image.localColourTable = (imagePacked & 0x80) != 0;
                image.interlaced = (imagePacked & 0x40) != 0;
                pos += 9;

                if (image.localColourTable)
                {
                    const auto entries = (size_t) (2 << (imagePacked & 7));
                    if (! need (entries * 3)) return fail (gif, "short local colour table");
                    pos += entries * 3;
                }

                image.minimumCodeSize = data[pos++];
                if (! readSubBlocks (image.lzwData, nullptr)) return fail (gif, "bad image data sub-blocks");
                gif.images.push_back (std::move (image));
                continue;
            }

            return fail (gif, "unexpected byte " + std::to_string (introducer) + " at " + std::to_string (pos - 1));
        }

        return fail (gif, "no trailer");
    }

private:
    const std::uint8_t* data;
    size_t size;
    size_t pos = 0;

    bool need (size_t n) const { return pos + n <= size; }

    static GifFile fail (GifFile& gif, const std::string& message)
    {
        gif.error = message;
        return gif;
    }

    // Joins a chain of sub-blocks, each a length byte of 1 to 255 and that many bytes, up to the
    // closing 0. On success pos is just past that 0. The bytes 02 0a 0b 01 0c 00 append 0a 0b 0c
    // and the sizes 2 and 1. On failure out may already hold earlier blocks.
    bool readSubBlocks (std::vector<std::uint8_t>& out, std::vector<size_t>* sizes)
    {
        for (;;)
        {
            if (! need (1)) return false;
            const auto length = (size_t) data[pos++];
            if (length == 0) return true;
            if (! need (length)) return false;
            out.insert (out.end(), data + pos, data + pos + length);
            if (sizes != nullptr) sizes->push_back (length);
            pos += length;
        }
    }
};

/** A plain LZW decoder (GIF variant) for checking the image data; returns false on corrupt data. */
bool decodeLzw (const std::vector<std::uint8_t>& codes, int minimumCodeSize, size_t pixelCount, std::vector<std::uint8_t>& pixels)
{
    // The codes below clearCode stand for single colour indices. With a minimum size of 7, clear
    // is 128, end is 129 and the first free entry is 130.
    const int clearCode = 1 << minimumCodeSize, endCode = clearCode + 1;
    // Codes are at most 12 bits wide, which limits the table to 4096 entries. An entry is the
    // string of its prefix code plus one suffix byte.
    std::vector<int> prefix (4096, -1);
    std::vector<std::uint8_t> suffix (4096, 0), firstOf (4096, 0);
    for (int i = 0; i < clearCode; ++i) { suffix[(size_t) i] = (std::uint8_t) i; firstOf[(size_t) i] = (std::uint8_t) i; }

    // previous is -1 while no code has been read since the start or the last clear code.
    int width = minimumCodeSize + 1, next = endCode + 1, previous = -1;
    size_t bitPos = 0;
    bool sawEnd = false;
    std::vector<std::uint8_t> string;

    auto readCode = [&] () -> int
    {
        if (bitPos + (size_t) width > codes.size() * 8) return -1;
        int code = 0;
        // Bits are packed from the lowest up and codes may cross bytes: nine bits from 0x05 0x01
        // give 5 + 256 = 261.
        for (int b = 0; b < width; ++b, ++bitPos)
            code |= ((codes[bitPos / 8] >> (bitPos % 8)) & 1) << b;
        return code;
    };

    for (;;)
    {
        const auto code = readCode();
        if (code < 0) return false;
        // Old entries stay in the table but cannot be reached, since codes above next are refused.
        if (code == clearCode) { width = minimumCodeSize + 1; next = endCode + 1; previous = -1; continue; }
        if (code == endCode) { sawEnd = true; break; }
        // A code equal to next names the entry that only this step completes. It makes sense
        // solely after another code, so one that directly follows a clear is corrupt.
        if (code > next || (code == next && previous < 0)) return false;

        string.clear();
        int c = code == next ? previous : code;
        // Follows the prefixes from the last index back to the first, hence the reverse
        // afterwards. Each prefix is a smaller code than its entry, so the chain ends.
        while (c >= clearCode) { string.push_back (suffix[(size_t) c]); c = prefix[(size_t) c]; }
        string.push_back ((std::uint8_t) c);
        std::reverse (string.begin(), string.end());
        // The unfinished entry is the previous string plus its own first index. At a minimum size
        // of 7, literal 5 followed by code 130 gives 5, 5 for the second code.
        if (code == next) string.push_back (string.front());

        // Appends, and the final check compares the total, so the caller has to pass an empty
        // vector.
        pixels.insert (pixels.end(), string.begin(), string.end());

        // The first code after a clear has nothing to extend, and a full table stays as it is
        // until the next clear.
        if (previous >= 0 && next < 4096)
        {
            prefix[(size_t) next] = previous;
            suffix[(size_t) next] = string.front();
            ++next;
            // Storing entry 255 brings next to 256, which no longer fits in 8 bits, so the
            // following code is read with 9.
            if (next == (1 << width) && width < 12) ++width;
        }
        previous = code;
    }

    // Nothing but padding bits may follow the end code.
    return sawEnd && pixels.size() == pixelCount && (codes.size() * 8 - bitPos) < 8;
}

// Walks the GIF once for the whole suite and shares the result. The tests only read it, so their
// order does not matter.
class EmbeddedAnimation : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        gif = new GifFile (GifWalker (bytes (BinaryData::phaserBG_gif), (size_t) BinaryData::phaserBG_gifSize).walk());
    }

    static void TearDownTestSuite()
    {
        delete gif;
        gif = nullptr;
    }

    static GifFile* gif;
};

GifFile* EmbeddedAnimation::gif = nullptr;

TEST_F (EmbeddedAnimation, BlocksWalkCleanlyToTheTrailer)
{
    ASSERT_EQ (gif->error, "");
    EXPECT_TRUE (gif->trailerIsLastByte);
}

TEST_F (EmbeddedAnimation, HeaderAndGlobalColourTable)
{
    EXPECT_EQ (gif->signature, "GIF89a");
    EXPECT_EQ (gif->screenWidth, 640);
    EXPECT_EQ (gif->screenHeight, 480);
    EXPECT_TRUE (gif->globalColourTable);
    EXPECT_EQ (gif->globalColourTableEntries, 128);
    EXPECT_EQ (gif->backgroundIndex, 0);
    ASSERT_EQ (gif->palette.size(), (size_t) 128);
    EXPECT_EQ (gif->palette[0], (std::array<std::uint8_t, 3> { 0x50, 0x50, 0x50 }));
}

TEST_F (EmbeddedAnimation, OneLoopForeverExtensionAndOneComment)
{
    EXPECT_EQ (gif->netscapeExtensions, 1);
    EXPECT_EQ (gif->loopCount, 0);
    EXPECT_EQ (gif->commentExtensions, 1);
    EXPECT_EQ (gif->otherExtensions, 0);
}

TEST_F (EmbeddedAnimation, SixtyImagesEachAfterItsGraphicControlExtension)
{
    ASSERT_EQ (gif->images.size(), (size_t) 60);

    for (size_t i = 0; i < gif->images.size(); ++i)
    {
        SCOPED_TRACE ("image " + std::to_string (i));
        const auto& image = gif->images[i];
        EXPECT_TRUE (image.hadControlExtension);
        EXPECT_EQ (image.disposal, 1);
        EXPECT_TRUE (image.transparencyFlag);
        EXPECT_EQ (image.transparentIndex, 127);
        // The unit is a hundredth of a second: 30 ms a frame, so 60 images make a loop of 1.8
        // seconds.
        EXPECT_EQ (image.delay, 3);
        EXPECT_FALSE (image.localColourTable);
        EXPECT_FALSE (image.interlaced);
        EXPECT_EQ (image.minimumCodeSize, 7);
    }
}

TEST_F (EmbeddedAnimation, FirstImageCoversTheCanvasAndTheOthersSitNearTheCentre)
{
    ASSERT_FALSE (gif->images.empty());
    const auto& first = gif->images.front();
    EXPECT_EQ (first.left, 0);
    EXPECT_EQ (first.top, 0);
    EXPECT_EQ (first.width, 640);
    EXPECT_EQ (first.height, 480);

    for (size_t i = 1; i < gif->images.size(); ++i)
    {
        SCOPED_TRACE ("image " + std::to_string (i));
        const auto& image = gif->images[i];
        EXPECT_GE (image.width, 305);
        EXPECT_LE (image.width, 325);
        EXPECT_GE (image.height, 311);
        EXPECT_LE (image.height, 344);
        EXPECT_GE (image.left, 160);
        EXPECT_LE (image.left, 170);
        EXPECT_GE (image.top, 75);
        EXPECT_LE (image.top, 99);
        // The ranges above already imply this (170 + 325 = 495 and 99 + 344 = 443); the two checks
        // keep the canvas limit should those ranges be widened.
        EXPECT_LE (image.left + image.width, 640);
        EXPECT_LE (image.top + image.height, 480);
    }
}

TEST_F (EmbeddedAnimation, ImageDataDecodesAndEveryFrameStandsOnItsOwn)
{
    // The editor fills black before drawing each newly due frame, so the first
    // frame is opaque everywhere and never uses the background colour; the others may be
    // transparent (showing the window's black) but never use the background colour either.
    for (size_t i = 0; i < gif->images.size(); ++i)
    {
        SCOPED_TRACE ("image " + std::to_string (i));
        const auto& image = gif->images[i];
        std::vector<std::uint8_t> pixels;
        // The pixel count must match exactly, 640 * 480 = 307200 for the first image. A failure
        // ends the test, as partial pixels would make the counts below meaningless.
        ASSERT_TRUE (decodeLzw (image.lzwData, image.minimumCodeSize, (size_t) image.width * (size_t) image.height, pixels));

        int transparent = 0, background = 0;
        for (auto index : pixels)
        {
            ASSERT_LT (index, 128);
            transparent += index == 127 ? 1 : 0;
            background += index == 0 ? 1 : 0;
        }

        EXPECT_EQ (background, 0);
        if (i == 0)
        {
            EXPECT_EQ (transparent, 0);
        }
    }
}

#endif // TREVASK_HAS_ANIMATION

} // namespace
