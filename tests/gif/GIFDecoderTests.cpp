/*
 * Builds small GIFs in memory, decodes them and checks each image's bounds, alpha channel and
 * pixels against values worked out from the same palette and indices. The case builders pair the
 * bytes of a stream with the frames it must give, and runCases sends each pair through decodeAll
 * and expectFrames. Many cases put a plain image after the odd one, so a decoder that loses its
 * place in the stream fails even if the odd image came out right. Other tests drive the decoder
 * directly: open once, then readNextFrame on the same stream, with the image and its bounds read
 * from the decoder after each call. Where the embedded animation is built in, its images are also
 * held against stored fingerprints.
 */
#include "GIFDecoder.h"
#include "GifTestStreams.h"

#if TREVASK_HAS_ANIMATION
 #include "BinaryData.h"
 #include "EmbeddedAnimationFingerprint.h"
#endif

#include <gtest/gtest.h>

using namespace giftest;

namespace
{
    // These are the two values of a pixel that no data reached: zero in an image with an alpha
    // channel, opaque black in one without. Opaque black is also what an index past the end of its
    // colour table must give.
    constexpr juce::uint32 transparent = 0;
    constexpr juce::uint32 opaqueBlack = 0xff000000;

    // Every entry a different colour, so a pixel read from the wrong entry shows.
    std::vector<Rgb> palette (int numEntries, int seed = 0)
    {
        // Blue alone keeps the entries apart, since 255 - i repeats nothing for up to 256 entries.
        // Red and green wrap at 256: entry 3 with seed 0 is (111, 17, 252), as 3 * 91 = 273 wraps
        // to 17. A different seed shifts red and green, so the same index in two tables gives two
        // colours.
        std::vector<Rgb> table;

        for (int i = 0; i < numEntries; ++i)
            table.push_back ({ (juce::uint8) (i * 37 + seed), (juce::uint8) (i * 91 + 3 * seed), (juce::uint8) (255 - i) });

        return table;
    }

    // Gives a fixed pattern that stays below numColours. With 4 colours the first ten indices are
    // 0, 3, 2, 1, 0, 0, 3, 2, 1, 0; the i / 5 term breaks the plain cycle after each fifth index.
    std::vector<int> cyclingIndices (int count, int numColours)
    {
        std::vector<int> indices;

        for (int i = 0; i < count; ++i)
            indices.push_back ((i * 7 + i / 5) % numColours);

        return indices;
    }

    // The fixed seed makes the sequence the same on each run, so a failure can be repeated. Random
    // indices compress badly, which is what the cases need that want many codes or a full table.
    std::vector<int> randomIndices (int count, int numColours, juce::int64 seed)
    {
        juce::Random random (seed);
        std::vector<int> indices;

        for (int i = 0; i < count; ++i)
            indices.push_back (random.nextInt (numColours));

        return indices;
    }

    // What one call of the decoder must leave behind. Pixels are ARGB values row by row from the
    // top left, as many as width times height.
    struct ExpectedFrame
    {
        juce::Rectangle<float> bounds;
        // When this is empty, expectFrames checks the bounds and that the image is null, then
        // moves on, so hasAlpha has no effect.
        std::vector<juce::uint32> pixels; // empty: no image at all
        bool hasAlpha = false;
    };

    struct DecodeCase
    {
        std::string name;
        Bytes gif;
        std::vector<ExpectedFrame> frames;
    };

    // A transparentIndex of -1 means an opaque image. With an index of 0 or more an alpha channel
    // is expected even if no pixel uses that index, because the channel follows from the extension
    // and not from the pixels.
    ExpectedFrame frameOf (const TestImage& picture, const std::vector<Rgb>& table, int transparentIndex = -1)
    {
        return { juce::Rectangle<int> (picture.left, picture.top, picture.width, picture.height).toFloat(),
                 expectedPixels (picture.indices, table, transparentIndex),
                 transparentIndex >= 0 };
    }

    // The frame a decoder must give when it creates the image but takes no pixel from the data:
    // the size is the declared one and the fill depends on the alpha channel.
    ExpectedFrame cleared (const TestImage& picture, bool hasAlpha)
    {
        return { juce::Rectangle<int> (picture.left, picture.top, picture.width, picture.height).toFloat(),
                 std::vector<juce::uint32> ((size_t) (picture.width * picture.height), hasAlpha ? transparent : opaqueBlack),
                 hasAlpha };
    }

    // The first pixels decoded, the rest left as the image was created.
    ExpectedFrame decodedPrefix (const TestImage& picture, const std::vector<int>& decoded, const std::vector<Rgb>& table,
                                 int transparentIndex)
    {
        auto frame = cleared (picture, transparentIndex >= 0);
        // The decoded indices must not outnumber the pixels of the picture, because the copy below
        // writes into a vector of exactly width times height.
        const auto pixels = expectedPixels (decoded, table, transparentIndex);
        std::copy (pixels.begin(), pixels.end(), frame.pixels.begin());
        return frame;
    }

    // The ASSERT lines leave this function alone, so runCases still goes on to its next case. The
    // frame count has to match before the loop, which indexes both lists by the same i.
    void expectFrames (const DecodedStream& decoded, const std::vector<ExpectedFrame>& expected)
    {
        ASSERT_TRUE (decoded.opened);
        ASSERT_EQ (decoded.frames.size(), expected.size());

        for (size_t i = 0; i < expected.size(); ++i)
        {
            SCOPED_TRACE ("frame " + std::to_string (i));
            const auto& frame = decoded.frames[i];
            EXPECT_EQ (frame.bounds, expected[i].bounds);

            if (expected[i].pixels.empty())
            {
                EXPECT_TRUE (frame.image.isNull());
                continue;
            }

            ASSERT_TRUE (frame.image.isValid());
            EXPECT_EQ (frame.image.hasAlphaChannel(), expected[i].hasAlpha);
            // The default handed in is the opposite of the expected value, so an image that lacks
            // the property fails here instead of passing by luck.
            EXPECT_EQ ((bool) frame.image.getProperties()->getWithDefault ("originalImageHadAlpha", ! expected[i].hasAlpha),
                       expected[i].hasAlpha);
            EXPECT_EQ (argbPixels (frame.image), expected[i].pixels);
        }
    }

    // Sets what nearly all cases need; position, local table, interlacing and the faults are set
    // by the caller afterwards. The minimum code size must cover the largest index: 2 is enough
    // for indices 0 to 3, while index 15 needs 4. It also fixes the special codes: at size 2,
    // clear is 4, end is 5 and the first free entry is 6.
    TestImage makeTestImage (int width, int height, std::vector<int> indices, int minimumCodeSize = 2)
    {
        TestImage picture;
        picture.width = width;
        picture.height = height;
        picture.indices = std::move (indices);
        picture.lzw.minimumCodeSize = minimumCodeSize;
        return picture;
    }

    //==============================================================================
    std::vector<DecodeCase> signatureAndTableCases()
    {
        std::vector<DecodeCase> cases;
        const auto global = palette (4);

        for (const auto* signature : { "GIF87a", "GIF89a" })
        {
            const auto picture = makeTestImage (3, 2, { 0, 1, 2, 3, 2, 1 });
            cases.push_back ({ signature, GifBuilder (3, 2, global, 0, signature).image (picture).finish(), { frameOf (picture, global) } });
        }

        {
            // A local table is for its own image: the next image, without one, uses the global table.
            const auto local = palette (4, 100);
            auto first = makeTestImage (2, 2, { 3, 2, 1, 0 });
            first.left = 3;
            first.top = 2;
            first.localTable = local;
            // This image appears twice in the stream, once after each image with a local table, so
            // a table left over from either one changes its colours.
            const auto second = makeTestImage (4, 1, { 0, 1, 2, 3 });
            auto third = makeTestImage (3, 1, { 2, 0, 1 });
            third.localTable = palette (4, 50);
            cases.push_back ({ "local table, then none, then another",
                               GifBuilder (6, 4, global).image (first).image (second).image (third).image (second).finish(),
                               { frameOf (first, local), frameOf (second, global), frameOf (third, third.localTable),
                                 frameOf (second, global) } });
        }

        {
            // Indices past a small local table are opaque black, not the global table's colours.
            const auto wide = palette (16);
            // Index 15 takes four bits, hence the code size of 4 although the local table has just
            // two entries.
            auto small = makeTestImage (4, 2, { 0, 1, 4, 15, 3, 2, 9, 1 }, 4);
            small.localTable = palette (2, 70);
            // This call supplies the bounds and the alpha flag; the loop below replaces each of
            // its pixels. Index 1 becomes local entry 1, while 4 becomes opaque black even though
            // the global table has an entry 4.
            auto expected = frameOf (small, wide);

            for (size_t i = 0; i < small.indices.size(); ++i)
                expected.pixels[i] = small.indices[i] < 2 ? small.localTable[(size_t) small.indices[i]].opaqueARGB() : opaqueBlack;

            cases.push_back ({ "indices beyond a local table", GifBuilder (4, 2, wide).image (small).finish(), { expected } });
        }

        {
            // The extension's index is for the image right after it; the second image has none and is opaque.
            const auto first = makeTestImage (2, 2, { 0, 2, 2, 1 });
            // Index 2 was transparent in the first image and comes up twice here, so an index
            // carried over would leave clear pixels in an image that must be opaque.
            const auto second = makeTestImage (3, 1, { 2, 3, 2 });
            cases.push_back ({ "transparency only for the next image",
                               GifBuilder (4, 4, global).graphicControl (2).image (first).image (second).finish(),
                               { frameOf (first, global, 2), frameOf (second, global) } });
        }

        {
            // Entry 2, transparent in the first image, is opaque in the second, whose index is 3.
            const auto first = makeTestImage (2, 2, { 0, 2, 3, 1 });
            const auto second = makeTestImage (4, 1, { 2, 3, 2, 0 });
            cases.push_back ({ "each image its own transparent index",
                               GifBuilder (4, 4, global).graphicControl (2).image (first).graphicControl (3).image (second).finish(),
                               { frameOf (first, global, 2), frameOf (second, global, 3) } });
        }

        {
            // Entry 1 is transparent in the first image and used again in the second. Both kinds
            // of second extension must therefore cancel the earlier index and not merely fail to
            // set a new one.
            const auto first = makeTestImage (2, 1, { 1, 2 });
            const auto second = makeTestImage (2, 1, { 2, 1 });
            cases.push_back ({ "extension without the transparency flag after one with it",
                               GifBuilder (2, 2, global).graphicControl (1).image (first).graphicControl (-1).image (second).finish(),
                               { frameOf (first, global, 1), frameOf (second, global) } });
            // The three data bytes begin with 0x01, which sets the transparency flag, but the
            // block ends before the byte that would hold the index.
            cases.push_back ({ "extension shorter than four bytes after one with transparency",
                               GifBuilder (2, 2, global).graphicControl (1).image (first)
                                   .bytes ({ 0x21, 0xf9, 3, 0x01, 0, 0, 0 }).image (second).finish(),
                               { frameOf (first, global, 1), frameOf (second, global) } });

            // Other extensions between the graphic control extension and its image change nothing.
            cases.push_back ({ "comment between the extension and its image",
                               GifBuilder (2, 2, global).graphicControl (2).bytes ({ 0x21, 0xfe, 2, 'h', 'i', 0 })
                                   .image (first).image (second).finish(),
                               { frameOf (first, global, 2), frameOf (second, global) } });
        }

        {
            // A transparent index in a local table, then the global table with that entry opaque.
            auto first = makeTestImage (2, 2, { 0, 1, 2, 3 });
            first.localTable = palette (4, 30);
            const auto second = makeTestImage (2, 2, { 3, 2, 1, 0 });
            cases.push_back ({ "transparent entry of a local table",
                               GifBuilder (2, 2, global).graphicControl (1).image (first).image (second).finish(),
                               { frameOf (first, first.localTable, 1), frameOf (second, global) } });
        }

        {
            // A graphic control block of three bytes has no transparent index to give.
            const auto picture = makeTestImage (2, 2, { 0, 1, 0, 1 });
            cases.push_back ({ "graphic control extension shorter than four bytes",
                               GifBuilder (2, 2, global).bytes ({ 0x21, 0xf9, 3, 0x01, 0, 0, 0 }).image (picture).finish(),
                               { frameOf (picture, global) } });
        }

        return cases;
    }

    std::vector<DecodeCase> lzwCases()
    {
        std::vector<DecodeCase> cases;
        const auto global = palette (256);

        for (const auto height : { 1, 2, 3, 5, 8 })
        {
            std::vector<int> indices;

            // Row r starts with index r, so a row written to the wrong place shows. GIF
            // interlacing sends rows 0, 8 and so on, then 4, 12, then 2, 6, then the odd ones.
            // Height 5 arrives as 0, 4, 2, 1, 3; height 3 has nothing for the second pass, and
            // height 2 nothing for the second and third, so empty passes must be stepped over.
            for (int row = 0; row < height; ++row)
                for (int column = 0; column < 3; ++column)
                    indices.push_back ((row + column) % 8);

            auto interlaced = makeTestImage (3, height, indices, 3);
            interlaced.interlaced = true;
            // If the decoder stops a row early or late in the interlaced image, it is out of step
            // in the stream and this image comes out wrong or not at all.
            const auto next = makeTestImage (1, 1, { 5 }, 3);
            cases.push_back ({ "interlaced, height " + std::to_string (height),
                               GifBuilder (3, 8, global).image (interlaced).image (next).finish(),
                               { frameOf (interlaced, global), frameOf (next, global) } });
        }

        // With no clear code the first code is already a pixel, so the table must be ready before
        // any data is read. With three, the repeated clears must give no pixels.
        for (const auto leadingClears : { 0, 3 })
        {
            auto picture = makeTestImage (5, 3, cyclingIndices (15, 4));
            picture.lzw.leadingClearCodes = leadingClears;
            cases.push_back ({ std::to_string (leadingClears) + " clear codes before the first pixel",
                               GifBuilder (5, 3, global).image (picture).finish(), { frameOf (picture, global) } });
        }

        {
            // The fourth code is the next free code itself: the previous string plus its own first index.
            auto picture = makeTestImage (7, 1, { 1, 2, 1, 2, 1, 2, 1 });
            // Each pair is a code and its width in bits. After the clear code 4, codes 1 and 2
            // give one pixel each and entry 6 becomes 1 2. Code 6 gives 1 2 and entry 7 becomes 2
            // 1, which uses up the three-bit codes, so the width goes to 4. Code 8 is not in the
            // table yet: it means the last string, 1 2, plus its first index, so 1 2 1. That makes
            // the seven pixels 1 2 1 2 1 2 1, and 5 ends the data.
            picture.codes = { { 4, 3 }, { 1, 3 }, { 2, 3 }, { 6, 3 }, { 8, 4 }, { 5, 4 } };
            cases.push_back ({ "code equal to the next free code", GifBuilder (7, 1, global).image (picture).finish(),
                               { frameOf (picture, global) } });
        }

        // Without a clear code the decoder must keep its full table and go on reading 12-bit
        // codes; with one it must start again at the smallest width. Both streams have to give the
        // same pixels.
        for (const auto clearWhenFull : { false, true })
        {
            auto picture = makeTestImage (160, 125, randomIndices (160 * 125, 16, 1), 4);
            picture.lzw.clearWhenFull = clearWhenFull;

            // Half again as many codes as the table holds, so it fills well before the end.
            EXPECT_GT (encodeLzw (picture.indices, picture.lzw).size(), 4096u * 3 / 2);
            cases.push_back ({ clearWhenFull ? "a clear code each time the table fills" : "more than 4,096 codes without a clear code",
                               GifBuilder (160, 125, global).image (picture).finish(), { frameOf (picture, global) } });
        }

        for (const auto blockSize : { 1, 2 })
        {
            // Nine-bit and wider codes then straddle two or three sub-blocks.
            auto picture = makeTestImage (40, 30, randomIndices (40 * 30, 256, 2), 8);
            picture.subBlockSize = blockSize;
            cases.push_back ({ std::to_string (blockSize) + "-byte sub-blocks", GifBuilder (40, 30, global).image (picture).finish(),
                               { frameOf (picture, global) } });
        }

        for (const auto transparentIndex : { -1, 3 })
        {
            // Five pixels, the end code, then data an encoder left behind that would read as a
            // trailer or an introducer if the decoder didn't skip to the block terminator.
            auto early = makeTestImage (4, 4, { 1, 2, 0, 1, 2 });
            // Index 3 is in none of the five pixels, so in the transparent run the decoded pixels
            // are opaque and the clear ones are the eleven that the data never reached.
            early.junkBeforeTerminator = { 0x3b, 0x2c, 0x21, 0xf9, 0x3b };
            const auto next = makeTestImage (2, 1, { 2, 1 });

            cases.push_back ({ transparentIndex < 0 ? "early end code, opaque" : "early end code, transparent",
                               GifBuilder (4, 4, global).graphicControl (transparentIndex).image (early).image (next).finish(),
                               { decodedPrefix (early, early.indices, global, transparentIndex), frameOf (next, global) } });
        }

        {
            // Every row is written before the image's data ends: what follows the last row (the
            // end code, and here a sub-block an encoder added) still belongs to this image, however
            // its bytes would read as blocks of their own.
            const struct
            {
                const char* name;
                Bytes data;
            } leftovers[] {
                { "an extension introducer", { 0x21 } },
                { "a graphic control extension", { 0x21, 0xf9, 4, 0x01, 0, 0, 2, 0 } },
                { "a trailer and an image separator", { 0x3b, 0x2c, 0x21, 0xf9, 0x3b } },
            };

            for (const auto& leftover : leftovers)
            {
                // Six indices fill the 3 x 2 image exactly, so unlike the early end code above,
                // the decoder has no row left to write when it meets the extra bytes.
                auto complete = makeTestImage (3, 2, { 0, 1, 2, 3, 2, 1 });
                complete.junkBeforeTerminator = leftover.data;
                const auto next = makeTestImage (2, 1, { 2, 1 });

                cases.push_back ({ std::string ("every row written, then ") + leftover.name,
                                   GifBuilder (3, 2, global).image (complete).image (next).finish(),
                                   { frameOf (complete, global), frameOf (next, global) } });
            }
        }

        return cases;
    }

    std::vector<DecodeCase> corruptDataCases()
    {
        std::vector<DecodeCase> cases;
        const auto global = palette (256);
        // Follows each damaged image. It must decode correctly, which shows that the damaged
        // image's data was skipped to its terminator and not read as blocks.
        const auto next = makeTestImage (2, 1, { 3, 1 });

        for (const auto codeSize : { 0, 1, 9, 12 })
        {
            for (const auto transparentIndex : { -1, 1 })
            {
                // At size 9 the data is valid nine-bit LZW, so only the size check keeps it out.
                auto rejected = makeTestImage (3, 2, { 1, 2, 3, 3, 2, 1 }, codeSize == 9 ? 9 : 2);
                // Set apart from the size the codes are packed with, so the size given in the
                // stream can be out of range while the sub-blocks stay well formed. The image is
                // still created and keeps its fill; giving no image at all would fail the case.
                rejected.declaredCodeSize = codeSize;
                cases.push_back ({ "minimum code size " + std::to_string (codeSize) + (transparentIndex < 0 ? ", opaque" : ", transparent"),
                                   GifBuilder (3, 2, global).graphicControl (transparentIndex).image (rejected).image (next).finish(),
                                   { cleared (rejected, transparentIndex >= 0), frameOf (next, global) } });
            }
        }

        // Two images have no area and the third declares 100 million pixels but carries eight.
        // None of them may give an image, yet their bounds must still be reported as declared and
        // their data skipped.
        for (const auto& [width, height] : { std::pair { 0, 3 }, { 4, 0 }, { 10000, 10000 } })
        {
            auto empty = makeTestImage (width, height, { 1, 2, 3, 1, 2, 3, 0x2c, 0x3b });
            empty.lzw.minimumCodeSize = 8;
            empty.left = 1;
            empty.top = 2;

            // The empty image still takes the transparency meant for it: the next one is opaque.
            cases.push_back ({ "image of " + std::to_string (width) + " x " + std::to_string (height),
                               GifBuilder (4, 4, global).graphicControl (3).image (empty).image (next).finish(),
                               { { juce::Rectangle<float> (1.0f, 2.0f, (float) width, (float) height), {}, false }, frameOf (next, global) } });
        }

        {
            auto selfPrefix = makeTestImage (4, 2, {});
            // Code 7 first comes when the next free entry is 6, and must give 1 1. Entry 6 is then
            // filled, so the second 7 fills entry 7 with the previous code as its prefix, which is
            // 7 itself. The third 7 would follow that prefix for ever, so decoding has to stop
            // after six pixels. The transparent index is 7, which none of them has, so the two
            // unreached pixels can't be taken for index 0.
            selfPrefix.codes = { { 4, 3 }, { 1, 3 }, { 7, 3 }, { 7, 3 }, { 7, 4 }, { 5, 4 } };
            cases.push_back ({ "code whose prefix is itself",
                               GifBuilder (4, 2, global).graphicControl (7).image (selfPrefix).image (next).finish(),
                               { decodedPrefix (selfPrefix, { 1, 1, 1, 0, 0, 1 }, global, 7), frameOf (next, global) } });
        }

        {
            // Codes beyond the next free one make entries 11 and 12 each other's prefix.
            auto cycle = makeTestImage (4, 4, {}, 3);
            // At code size 3, clear is 8, end is 9 and the first free entry is 10. Code 12 fills
            // entry 10; code 11 fills entry 11 with prefix 12; code 3 fills entry 12 with prefix
            // 11. The second 11 then runs from 11 to 12 and back, so the image stops after seven
            // pixels and nine stay clear.
            cycle.codes = { { 8, 4 }, { 1, 4 }, { 12, 4 }, { 11, 4 }, { 3, 4 }, { 11, 4 }, { 9, 4 } };
            cases.push_back ({ "prefix chain running in a circle",
                               GifBuilder (4, 4, global).graphicControl (7).image (cycle).image (next).finish(),
                               { decodedPrefix (cycle, { 1, 1, 1, 0, 0, 1, 3 }, global, 7), frameOf (next, global) } });
        }

        {
            auto beyondTable = makeTestImage (2, 2, {});
            // Right after a clear code there is no previous string to build on, so 7 can't be
            // resolved. The valid code 1 behind it must not draw either: the image stays wholly
            // black.
            beyondTable.codes = { { 4, 3 }, { 7, 3 }, { 1, 3 }, { 5, 3 } };
            cases.push_back ({ "first code beyond the table", GifBuilder (2, 2, global).image (beyondTable).image (next).finish(),
                               { cleared (beyondTable, false), frameOf (next, global) } });
        }

        return cases;
    }

    void runCases (const std::vector<DecodeCase>& cases)
    {
        for (const auto& testCase : cases)
        {
            // The case name goes into each failure message, since all the cases of a group share
            // one test.
            SCOPED_TRACE (testCase.name);
            expectFrames (decodeAll (testCase.gif), testCase.frames);
        }
    }
}

//==============================================================================
TEST (GIFDecoder, OpenAcceptsOnlyAUsableHeader)
{
    const auto global = palette (4);
    const auto valid = GifBuilder (5, 3, global, 2).finish();

    // Takes the bytes by value, so valid itself stays whole for the rows after it. Bytes 6 and 8
    // are the low bytes of the screen width and height; the high bytes are already 0 for a 5 x 3
    // screen, so one zero byte is enough to make the size zero.
    const auto withByte = [] (Bytes bytes, size_t position, juce::uint8 value)
    {
        bytes[position] = value;
        return bytes;
    };

    // The table starts at byte 13. A length of 13 + 7 keeps entries 0 and 1 and a single byte of
    // entry 2, which is the background entry here.
    const auto truncated = [] (Bytes bytes, size_t length)
    {
        bytes.resize (length);
        return bytes;
    };

    const struct
    {
        const char* name;
        Bytes gif;
        bool opens;
        // Opaque black wherever open fails, and also where it succeeds without a whole background
        // entry to read.
        juce::uint32 background;
    } cases[] {
        { "GIF89a", valid, true, global[2].opaqueARGB() },
        { "GIF87a", GifBuilder (5, 3, global, 2, "GIF87a").finish(), true, global[2].opaqueARGB() },
        { "unknown version", GifBuilder (5, 3, global, 2, "GIF88a").finish(), false, opaqueBlack },
        { "not a GIF", GifBuilder (5, 3, global, 2, "PNG89a").finish(), false, opaqueBlack },
        { "no global colour table", GifBuilder (5, 3, {}).image (makeTestImage (1, 1, { 0 })).finish(), false, opaqueBlack },
        { "zero screen width", withByte (valid, 6, 0), false, opaqueBlack },
        { "zero screen height", withByte (valid, 8, 0), false, opaqueBlack },
        { "ends inside the signature", truncated (valid, 4), false, opaqueBlack },
        { "ends inside the screen size", truncated (valid, 9), false, opaqueBlack },
        { "ends inside the packed fields", truncated (valid, 12), false, opaqueBlack },
        // The table is read, but the background entry lies past the end of the stream.
        { "ends inside the colour table", truncated (valid, 13 + 7), true, opaqueBlack },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        juce::MemoryInputStream stream (testCase.gif.data(), testCase.gif.size(), false);
        std::unique_ptr<jif::GIFDecoder> decoder;

        EXPECT_EQ (jif::GIFDecoder::open (decoder, stream), testCase.opens);
        // A failed open must still hand back a decoder, because its background and its null image
        // are read below in both outcomes.
        ASSERT_NE (decoder, nullptr);
        EXPECT_EQ (juce::Colour (decoder->backgroundColour).getARGB(), testCase.background);
        EXPECT_TRUE (decoder->image.isNull());
    }
}

TEST (GIFDecoder, SignaturesTablesAndTransparency)
{
    runCases (signatureAndTableCases());
}

TEST (GIFDecoder, LzwDataAndInterlacing)
{
    runCases (lzwCases());
}

TEST (GIFDecoder, CorruptImageDataStopsSafely)
{
    runCases (corruptDataCases());
}

TEST (GIFDecoder, StreamCutAnywhereUsesOnlyBytesItRead)
{
    const auto global = palette (16);
    auto first = makeTestImage (12, 9, randomIndices (12 * 9, 16, 3), 4);
    // Short sub-blocks, of a different size in each image, spread many block boundaries over the
    // stream, so the cuts fall on length bytes as well as inside the data.
    first.subBlockSize = 7;
    auto second = makeTestImage (6, 5, randomIndices (6 * 5, 16, 4), 4);
    second.interlaced = true;
    second.subBlockSize = 5;

    // Both transparent, so pixels a cut stream never reaches are told apart from decoded ones.
    const auto gif = GifBuilder (12, 9, global).graphicControl (15).image (first).graphicControl (15).image (second).finish();
    const auto whole = decodeAll (gif);
    ASSERT_EQ (whole.frames.size(), 2u);

    // Runs from an empty stream to one that lacks just its last byte, so the cut falls once at
    // each position, header and colour table included.
    for (size_t length = 0; length < gif.size(); ++length)
    {
        SCOPED_TRACE ("cut after " + std::to_string (length) + " bytes");
        const auto cut = decodeAll (Bytes (gif.begin(), gif.begin() + (std::ptrdiff_t) length));
        // A cut may lose images but never add one; this also keeps whole.frames[i] below in range.
        ASSERT_LE (cut.frames.size(), whole.frames.size());

        // Each pixel is either the one the whole stream gives or still as the image was created.
        for (size_t i = 0; i < cut.frames.size(); ++i)
        {
            const auto pixels = argbPixels (cut.frames[i].image);
            const auto expected = argbPixels (whole.frames[i].image);
            // An image cut short must keep its full declared size, and the loop below relies on
            // both lists being equally long.
            ASSERT_EQ (pixels.size(), expected.size());

            for (size_t p = 0; p < pixels.size(); ++p)
            {
                // A clear pixel is accepted as it is, whether it was never reached or decoded as
                // index 15. Any other value must be the one the whole stream gives at that place.
                if (pixels[p] != transparent)
                {
                    ASSERT_EQ (pixels[p], expected[p]) << "pixel " << p << " of frame " << i;
                }
            }
        }
    }
}

TEST (GIFDecoder, OpaqueImageCutShortIsBlackNotStaleMemory)
{
    // Earlier same-size images free memory full of colour that a new image could be given.
    const auto global = palette (4);
    // Filled with index 1 throughout, a colour that is neither black nor entry 2, so old memory
    // that shows through in the third image can't pass for either expected value.
    const auto colourful = makeTestImage (64, 64, std::vector<int> (64 * 64, 1));
    const auto early = makeTestImage (64, 64, { 2, 2, 2 });

    const auto decoded = decodeAll (GifBuilder (64, 64, global).image (colourful).image (colourful).image (early).finish());
    ASSERT_EQ (decoded.frames.size(), 3u);

    auto expected = std::vector<juce::uint32> (64 * 64, opaqueBlack);
    // The three decoded pixels take entry 2; the other 4,093 must be black.
    std::fill_n (expected.begin(), 3, global[2].opaqueARGB());
    EXPECT_FALSE (decoded.frames[2].image.hasAlphaChannel());
    EXPECT_EQ (argbPixels (decoded.frames[2].image), expected);
}

TEST (GIFDecoder, NoFurtherImageLeavesTheLastOneInPlace)
{
    const auto global = palette (4);
    const auto picture = makeTestImage (2, 2, { 0, 1, 2, 3 });
    const auto gif = GifBuilder (2, 2, global).image (picture).finish();

    // The stream reads the bytes of gif in place, without a copy, and the decoder reads from the
    // stream on each call. Declaring them in this order makes them outlive what depends on them.
    juce::MemoryInputStream stream (gif.data(), gif.size(), false);
    std::unique_ptr<jif::GIFDecoder> decoder;
    ASSERT_TRUE (jif::GIFDecoder::open (decoder, stream));

    decoder->readNextFrame();
    // Images compare equal when they share the same pixel data, not when they look alike. The
    // checks below therefore fail if a later call replaces the image with an identical new one.
    const auto image = decoder->image;
    ASSERT_TRUE (image.isValid());

    for (int call = 0; call < 3; ++call) // the trailer, then the end of the stream
    {
        decoder->readNextFrame();
        EXPECT_EQ (decoder->image, image);
        EXPECT_EQ (decoder->imageBounds, juce::Rectangle<float> (0.0f, 0.0f, 2.0f, 2.0f));
    }
}

#if TREVASK_HAS_ANIMATION
TEST (GIFDecoder, EmbeddedAnimation)
{
    juce::MemoryInputStream stream (BinaryData::phaserBG_gif, (size_t) BinaryData::phaserBG_gifSize, false);
    std::unique_ptr<jif::GIFDecoder> decoder;
    ASSERT_TRUE (jif::GIFDecoder::open (decoder, stream));
    EXPECT_EQ (juce::Colour (decoder->backgroundColour), juce::Colour (0xff505050));

    const juce::Rectangle<float> canvas (0.0f, 0.0f, 640.0f, 480.0f);

    for (int frame = 0; frame < 60; ++frame)
    {
        SCOPED_TRACE ("image " + std::to_string (frame));
        // Holding the previous image keeps its pixel data alive, so the next one can't be given
        // the same object and the comparison below tells a new image from an old one.
        const auto previous = decoder->image;
        decoder->readNextFrame();

        ASSERT_TRUE (decoder->image.isValid());
        EXPECT_NE (decoder->image, previous);
        EXPECT_EQ (decoder->image.getFormat(), juce::Image::ARGB);
        EXPECT_TRUE (canvas.contains (decoder->imageBounds));
        EXPECT_EQ (decoder->imageBounds.getWidth(), (float) decoder->image.getWidth());

        if (frame == 0)
        {
            EXPECT_EQ (decoder->imageBounds, canvas);
        }
        else
        {
            // The later images are smaller than the canvas, but each still covers its centre,
            // (320, 240).
            EXPECT_TRUE (decoder->imageBounds.contains (canvas.getCentre()));
        }
    }

    const auto last = decoder->image;
    // One call past the last image reads the trailer: the image stays as it was and the stream is
    // used up.
    decoder->readNextFrame();
    EXPECT_EQ (decoder->image, last);
    EXPECT_TRUE (stream.isExhausted());
}
#endif

#if TREVASK_HAS_ANIMATION
namespace
{
    // FNV-1a over the bytes as stored, so premultiplication and the pixel format are part of it.
    std::uint64_t hashPixels (const juce::Image& image)
    {
        // The hash is 64 bits wide and unsigned, so the multiplication below wraps by definition
        // and gives the same result on each platform.
        std::uint64_t hash = 0xcbf29ce484222325ull;
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < pixels.height; ++y)
        {
            const auto* row = pixels.getLinePointer (y);

            // Counts the bytes of the pixels in the row and leaves out any padding after them,
            // whose content is not part of the image.
            for (int i = 0; i < pixels.width * pixels.pixelStride; ++i)
                hash = (hash ^ row[i]) * 0x100000001b3ull;
        }

        return hash;
    }

    // Writes a row as source text in the form of the fingerprint table, so the output of a failed
    // test can be pasted there.
    juce::String fingerprintRow (const FrameFingerprint& frame)
    {
        // The hash is padded to 16 digits because the hex conversion drops leading zeros: a value
        // that starts with 0x06b6 would otherwise come out one digit short and not match the
        // layout of the table.
        return "    { " + juce::String (frame.left) + ", " + juce::String (frame.top) + ", " + juce::String (frame.width) + ", "
             + juce::String (frame.height) + ", " + (frame.hasAlpha ? "true" : "false") + ", 0x"
             + juce::String::toHexString ((juce::int64) frame.pixelHash).paddedLeft ('0', 16) + "ull },";
    }
}

TEST (GIFDecoder, EmbeddedAnimationDecodesAsBefore)
{
    juce::MemoryInputStream stream (BinaryData::phaserBG_gif, (size_t) BinaryData::phaserBG_gifSize, false);
    std::unique_ptr<jif::GIFDecoder> decoder;
    ASSERT_TRUE (jif::GIFDecoder::open (decoder, stream));

    std::vector<FrameFingerprint> found;
    juce::String rows;

    // Runs until the stream is used up and not for a set number of images, so an animation with
    // more or fewer images is reported with its full list of rows.
    while (! stream.isExhausted())
    {
        const auto previous = decoder->image;
        decoder->readNextFrame();

        // The call that reads the trailer leaves the old image in place; without this check the
        // last image would be counted twice.
        if (decoder->image == previous)
            continue;

        ASSERT_TRUE (decoder->image.isValid());
        const auto bounds = decoder->imageBounds.toNearestInt();
        // The table stores whole numbers, so the bounds must lose nothing when they are rounded.
        EXPECT_EQ (bounds.toFloat(), decoder->imageBounds);
        found.push_back ({ bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(),
                           decoder->image.hasAlphaChannel(), hashPixels (decoder->image) });
        EXPECT_EQ ((bool) decoder->image.getProperties()->getWithDefault ("originalImageHadAlpha", ! found.back().hasAlpha),
                   found.back().hasAlpha);
        rows << fingerprintRow (found.back()) << "\n";
    }

    // Has to come before the loop, which indexes both lists by the same i. On a mismatch it prints
    // the complete new table, not just the two counts.
    ASSERT_EQ (found.size(), embeddedAnimationFrames.size()) << "the decoder now gives:\n" << rows;

    for (size_t i = 0; i < found.size(); ++i)
    {
        const auto& expected = embeddedAnimationFrames[i];
        // Comparing the rows as text covers all six fields at once, and the failure message shows
        // both rows in full.
        EXPECT_EQ (fingerprintRow (found[i]), fingerprintRow (expected)) << "image " << i;
    }
}
#endif

// The fuzzer's seeds are real GIFs of several kinds; without a fuzzing build they still pass
// through the decoder here, every image of each.
TEST (GIFDecoder, FuzzerSeedsDecodeWhole)
{
    const auto seeds = juce::File (TREVASK_SOURCE_DIR).getChildFile ("tests/fuzz/corpus/gif")
                           .findChildFiles (juce::File::findFiles, false, "*.gif");
    // Without this check a moved or empty folder would let the test pass with nothing decoded.
    ASSERT_FALSE (seeds.isEmpty());

    for (const auto& seed : seeds)
    {
        SCOPED_TRACE (seed.getFileName().toStdString());
        juce::MemoryBlock bytes;
        ASSERT_TRUE (seed.loadFileAsData (bytes));
        const auto* data = static_cast<const juce::uint8*> (bytes.getData());
        const auto decoded = decodeAll (Bytes (data, data + bytes.getSize()));

        ASSERT_TRUE (decoded.opened);
        ASSERT_FALSE (decoded.frames.empty());

        for (const auto& frame : decoded.frames)
        {
            // Stricter than the fuzzer, which ignores what comes out: a seed whose image is
            // refused, or whose size differs from its bounds, fails here.
            ASSERT_TRUE (frame.image.isValid());
            EXPECT_EQ (frame.bounds.getWidth(), (float) frame.image.getWidth());
            EXPECT_EQ (frame.bounds.getHeight(), (float) frame.image.getHeight());
        }
    }
}
