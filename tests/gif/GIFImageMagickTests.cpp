// Decodes GIFs that ImageMagick wrote and compares every image, as stored and not composited,
// with ImageMagick's own reading of the same file.

#include "GifTestStreams.h"
#include "JIF.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace giftest;

namespace
{
    struct CommandResult
    {
        bool succeeded = false;
        juce::String output;
    };

    // Arguments go straight to the program, so paths need no quoting.
    CommandResult run (const juce::StringArray& arguments)
    {
        juce::ChildProcess process;

        if (! process.start (arguments))
            return { false, "could not start " + arguments[0] };

        auto output = process.readAllProcessOutput();

        if (! process.waitForProcessToFinish (60 * 1000))
        {
            process.kill();
            return { false, arguments.joinIntoString (" ") + " timed out" };
        }

        return { process.getExitCode() == 0, output };
    }

    bool imageMagickIsInstalled()
    {
        const auto version = run ({ "convert", "-version" });
        return version.succeeded && version.output.startsWith ("Version: ImageMagick");
    }

    struct StoredImage
    {
        juce::Rectangle<int> bounds;
        juce::MemoryBlock rgba;
    };

    // ImageMagick's view of each image in the file: its own size, its offset on the logical
    // screen and its own pixels, without the earlier images underneath.
    std::vector<StoredImage> readWithImageMagick (const juce::File& gif, const juce::File& workDirectory)
    {
        const auto geometry = run ({ "identify", "-format", "%w %h %X %Y\\n", gif.getFullPathName() });
        EXPECT_TRUE (geometry.succeeded) << geometry.output;

        // One raw RGBA file an image, each holding only that image's own pixels.
        const auto dumped = run ({ "convert", gif.getFullPathName(), "+adjoin", "-depth", "8",
                                   "rgba:" + workDirectory.getChildFile ("image%d.rgba").getFullPathName() });
        EXPECT_TRUE (dumped.succeeded) << dumped.output;

        std::vector<StoredImage> images;
        auto lines = juce::StringArray::fromLines (geometry.output.trim());

        for (int i = 0; i < lines.size(); ++i)
        {
            auto fields = juce::StringArray::fromTokens (lines[i].replace ("+", " "), " ", "");
            fields.removeEmptyStrings();

            if (fields.size() != 4)
            {
                ADD_FAILURE() << "unexpected identify output: " << lines[i];
                return images;
            }

            StoredImage image;
            image.bounds = { fields[2].getIntValue(), fields[3].getIntValue(), fields[0].getIntValue(), fields[1].getIntValue() };
            const auto raw = workDirectory.getChildFile ("image" + juce::String (i) + ".rgba");
            EXPECT_TRUE (raw.loadFileAsData (image.rgba)) << raw.getFullPathName();
            raw.deleteFile(); // the next file's images reuse the names
            images.push_back (std::move (image));
        }

        return images;
    }

    void expectSamePixels (const juce::Image& image, const juce::MemoryBlock& rgba)
    {
        const auto pixels = argbPixels (image);
        ASSERT_EQ (rgba.getSize(), 4 * pixels.size());
        const auto* bytes = static_cast<const juce::uint8*> (rgba.getData());
        int mismatches = 0;

        for (size_t i = 0; i < pixels.size() && mismatches < 5; ++i, bytes += 4)
        {
            // ImageMagick keeps the palette's colour under a transparent pixel; only the alpha counts there.
            const auto expected = bytes[3] == 0 ? 0u
                                                : (juce::uint32) bytes[3] << 24 | (juce::uint32) bytes[0] << 16
                                                      | (juce::uint32) bytes[1] << 8 | bytes[2];

            if (pixels[i] != expected)
            {
                ++mismatches;
                ADD_FAILURE() << "pixel " << i % (size_t) image.getWidth() << ", " << i / (size_t) image.getWidth() << ": decoded "
                              << std::hex << pixels[i] << ", ImageMagick " << expected;
            }
        }
    }

    class GIFImageMagick : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (std::getenv ("TREVASK_SKIP_IMAGEMAGICK") != nullptr)
                GTEST_SKIP() << "TREVASK_SKIP_IMAGEMAGICK is set";

            ASSERT_TRUE (imageMagickIsInstalled())
                << "ImageMagick's convert is needed to write and read the reference GIFs: "
                   "install it (apt-get install imagemagick), or set TREVASK_SKIP_IMAGEMAGICK=1 to skip";

            ASSERT_TRUE (directory.createDirectory());
        }

        void TearDown() override
        {
            directory.deleteRecursively();
        }

        juce::File makeGif (const juce::String& name, const juce::StringArray& sourceArguments, const juce::String& format = {})
        {
            const auto file = directory.getChildFile (name + ".gif");
            // Dithering only makes ImageMagick slow here; the pixels need no particular look.
            auto arguments = juce::StringArray { "convert", "+dither" };
            arguments.addArray (sourceArguments);
            arguments.add (format + file.getFullPathName());

            const auto made = run (arguments);
            EXPECT_TRUE (made.succeeded) << arguments.joinIntoString (" ") << "\n" << made.output;
            return file;
        }

        // For what ImageMagick's encoder never writes: the tests' own builder puts the blocks in.
        juce::File writeGif (const juce::String& name, const Bytes& gif)
        {
            const auto file = directory.getChildFile (name + ".gif");
            EXPECT_TRUE (file.replaceWithData (gif.data(), gif.size())) << file.getFullPathName();
            return file;
        }

        void expectSameAsImageMagick (const juce::File& gif)
        {
            SCOPED_TRACE (gif.getFileName().toStdString());
            juce::MemoryBlock bytes;
            ASSERT_TRUE (gif.loadFileAsData (bytes));

            const auto reference = readWithImageMagick (gif, directory);
            const auto* data = static_cast<const juce::uint8*> (bytes.getData());
            const auto decoded = decodeAll (Bytes (data, data + bytes.getSize()));

            ASSERT_TRUE (decoded.opened);
            ASSERT_FALSE (reference.empty());
            ASSERT_EQ (decoded.frames.size(), reference.size());

            for (size_t i = 0; i < reference.size(); ++i)
            {
                SCOPED_TRACE ("image " + std::to_string (i));
                EXPECT_EQ (decoded.frames[i].bounds, reference[i].bounds.toFloat());
                expectSamePixels (decoded.frames[i].image, reference[i].rgba);
            }
        }

        juce::File directory = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getNonexistentChildFile ("trevask-gif-imagemagick", {}, false);
    };
}

namespace
{
    // Sixteen clearly different colours; the seed shifts them, so two tables never share an entry.
    std::vector<Rgb> distinctColours (int numEntries, int seed)
    {
        std::vector<Rgb> table;

        for (int i = 0; i < numEntries; ++i)
            table.push_back ({ (juce::uint8) (17 * i + seed), (juce::uint8) (255 - 13 * i - seed), (juce::uint8) (97 * i + 3 * seed) });

        return table;
    }

    // Every index below numColours at least once, in a pattern that differs from image to image.
    TestImage tile (int left, int top, int width, int height, int numColours, int codeSize, int variant)
    {
        TestImage picture;
        picture.left = left;
        picture.top = top;
        picture.width = width;
        picture.height = height;
        picture.lzw.minimumCodeSize = codeSize;

        for (int i = 0; i < width * height; ++i)
            picture.indices.push_back ((i + variant * (i / width + 1)) % numColours);

        return picture;
    }
}

// A local colour table is for its own image only: images after it without one use the global
// table. Before the decoder kept the two apart, every image after the first local table here
// came out in that table's colours.
TEST_F (GIFImageMagick, LocalColourTableBelongsToItsOwnImage)
{
    const auto global = distinctColours (16, 0);

    auto first = tile (0, 0, 24, 16, 16, 4, 0);
    first.localTable = distinctColours (16, 5);

    GifBuilder animation (24, 16, global);
    animation.image (first);

    for (int i = 1; i < 12; ++i)
    {
        auto picture = tile (i % 5, i % 3, 8 + i, 6 + i % 4, 16, 4, i);

        // A smaller local table in the middle: entries beyond its size must not come from it.
        if (i == 6)
        {
            picture = tile (2, 3, 9, 7, 4, 2, i);
            picture.localTable = distinctColours (4, 9);
        }

        animation.image (picture);
    }

    expectSameAsImageMagick (writeGif ("local-then-global", animation.finish()));
}

// The transparent index of a graphic control extension is for the image right after it: an
// image without an extension, or with one that has no transparency flag, is opaque, and an index
// made transparent for one image stays opaque in the next. The old decoder carried the index on
// and wrote it into the shared table, which left every entry it had ever named transparent.
TEST_F (GIFImageMagick, TransparentIndexBelongsToTheNextImageOnly)
{
    const auto global = distinctColours (8, 0);
    auto localWithTransparency = tile (2, 1, 7, 5, 8, 3, 5);
    localWithTransparency.localTable = distinctColours (8, 11);

    const auto gif = GifBuilder (16, 12, global)
                         .graphicControl (2).image (tile (0, 0, 16, 12, 8, 3, 0))
                         .image (tile (3, 2, 9, 6, 8, 3, 1))                          // no extension
                         .graphicControl (5).image (tile (1, 1, 10, 7, 8, 3, 2))      // 2 opaque again
                         .graphicControl (-1).image (tile (4, 4, 8, 5, 8, 3, 3))      // flag clear
                         .graphicControl (3).image (localWithTransparency)
                         .image (tile (0, 5, 12, 4, 8, 3, 4))                         // 3 in the global table, opaque
                         .graphicControl (0).image (tile (5, 0, 6, 9, 8, 3, 6))
                         .image (tile (6, 3, 7, 7, 8, 3, 7))
                         .finish();

    expectSameAsImageMagick (writeGif ("transparency-per-image", gif));
}

namespace
{
    // ImageMagick's picture of the whole screen at each image, its transparency kept.
    std::vector<juce::Image> coalesceWithImageMagick (const juce::File& gif, const juce::File& workDirectory)
    {
        const auto sizes = run ({ "convert", gif.getFullPathName(), "-coalesce", "-format", "%w %h\\n", "info:" });
        EXPECT_TRUE (sizes.succeeded) << sizes.output;

        const auto dumped = run ({ "convert", gif.getFullPathName(), "-coalesce", "+adjoin", "-depth", "8",
                                   "rgba:" + workDirectory.getChildFile ("coalesced%d.rgba").getFullPathName() });
        EXPECT_TRUE (dumped.succeeded) << dumped.output;

        std::vector<juce::Image> pictures;
        const auto lines = juce::StringArray::fromLines (sizes.output.trim());

        for (int i = 0; i < lines.size(); ++i)
        {
            const auto width = lines[i].upToFirstOccurrenceOf (" ", false, false).getIntValue();
            const auto height = lines[i].fromFirstOccurrenceOf (" ", false, false).getIntValue();
            const auto raw = workDirectory.getChildFile ("coalesced" + juce::String (i) + ".rgba");
            juce::MemoryBlock rgba;
            EXPECT_TRUE (raw.loadFileAsData (rgba)) << raw.getFullPathName();
            raw.deleteFile();

            if (rgba.getSize() != (size_t) (4 * width * height))
            {
                ADD_FAILURE() << "picture " << i << " holds " << rgba.getSize() << " bytes for " << width << " x " << height;
                return pictures;
            }

            juce::Image picture (juce::Image::ARGB, width, height, true);
            const auto* bytes = static_cast<const juce::uint8*> (rgba.getData());

            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x, bytes += 4)
                    picture.setPixelAt (x, y, juce::Colour (bytes[0], bytes[1], bytes[2], bytes[3]));

            pictures.push_back (picture);
        }

        return pictures;
    }

    // As the window shows a picture: over a backdrop, where its transparency lets that through.
    juce::Image overBackdrop (const juce::Image& picture, juce::Colour backdrop)
    {
        juce::Image shown (juce::Image::RGB, picture.getWidth(), picture.getHeight(), false);
        shown.clear (shown.getBounds(), backdrop);
        juce::Graphics (shown).drawImageAt (picture, 0, 0);
        return shown;
    }

    void paintOver (juce::Image& screen, jif::JIF& player)
    {
        juce::Graphics g (screen);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        player.paint (g, screen.getBounds().toFloat());
    }
}

// The player, painting one image a tick onto a black screen that keeps what it showed, builds the
// picture ImageMagick's coalescing does, where ImageMagick's transparency shows as what lies beneath:
// black on the first round and, once the player has wrapped and repainted the background colour, that
// colour. An image disposed of to the background leaves its area as transparent as the screen was
// before the first image (not in the screen's background colour), one restored to the previous picture
// leaves what was there before it. Several images due at once end on the same picture, on the first
// round and across the wrap.
TEST_F (GIFImageMagick, PlayerDisposesOfImagesAsImageMagickCoalescesThem)
{
    for (const auto& animation : disposingAnimations())
    {
        const auto gif = writeGif (animation.name, animation.gif);
        SCOPED_TRACE (animation.name);

        const auto coalesced = coalesceWithImageMagick (gif, directory);
        ASSERT_FALSE (coalesced.empty());

        jif::JIF player, allAtOnce;
        player.load (animation.gif.data(), animation.gif.size());
        allAtOnce.load (animation.gif.data(), animation.gif.size());
        const auto numImages = (int) coalesced.size();
        ASSERT_EQ (player.getNumFrames(), numImages + 1); // and the repeated last

        const auto black = juce::Colour (juce::Colours::black), background = player.getBackgroundColour();
        juce::Image screen (juce::Image::RGB, coalesced[0].getWidth(), coalesced[0].getHeight(), true);

        for (const auto backdrop : { black, background })
        {
            SCOPED_TRACE (backdrop == black ? "first round" : "second round");

            for (size_t i = 0; i < coalesced.size(); ++i)
            {
                paintOver (screen, player);
                EXPECT_EQ (firstDifference (overBackdrop (coalesced[i], backdrop), screen), std::string()) << "image " << i;
                player.advanceFrame();
            }

            paintOver (screen, player);   // the repeated last
            player.advanceFrame();
        }

        // Onto the last image, then across the wrap to the one before it.
        juce::Image once (juce::Image::RGB, screen.getWidth(), screen.getHeight(), true);

        for (int i = 1; i < numImages; ++i)
            allAtOnce.advanceFrame();

        paintOver (once, allAtOnce);
        EXPECT_EQ (firstDifference (overBackdrop (coalesced.back(), black), once), std::string()) << "first round";

        for (int i = 0; i < numImages; ++i)
            allAtOnce.advanceFrame();

        paintOver (once, allAtOnce);
        EXPECT_EQ (firstDifference (overBackdrop (coalesced[coalesced.size() - 2], background), once), std::string()) << "across the wrap";
    }
}

TEST_F (GIFImageMagick, DecodesWhatImageMagickWrites)
{
    const juce::File files[] {
        makeGif ("gif87a", { "-size", "37x23", "-seed", "1", "plasma:red-blue", "-colors", "64" }, "GIF87:"),

        makeGif ("interlaced", { "-size", "41x29", "gradient:yellow-navy", "-size", "13x5", "-seed", "2", "plasma:",
                                 "-size", "9x2", "gradient:red-white", "-colors", "32", "-interlace", "GIF" }),

        // Later images quantised on their own get local colour tables.
        makeGif ("local-tables", { "-size", "30x20", "gradient:red-blue",
                                   "(", "-size", "13x9", "-seed", "3", "plasma:fractal", "-repage", "+4+2", ")",
                                   "(", "-size", "7x11", "gradient:green-white", "-repage", "+7+5", ")",
                                   "-colors", "16" }),

        // ImageMagick gives every image a graphic control extension of its own with the same transparent index.
        makeGif ("transparent", { "-size", "16x16", "xc:none", "-fill", "red", "-draw", "circle 8,8 8,2",
                                  "(", "-size", "9x7", "xc:none", "-fill", "green", "-draw", "rectangle 1,1 5,5", "-repage", "+3+4", ")",
                                  "(", "-size", "5x5", "xc:yellow", "-fill", "none", "-draw", "color 2,2 point", "-repage", "+10+10", ")" }),

        makeGif ("odd-sizes", { "-size", "1x1", "xc:red", "-size", "257x3", "gradient:black-white",
                                "-size", "2x9", "pattern:checkerboard", "-size", "3x1", "xc:blue", "-colors", "2" }),

        // Sixteen tiles of one picture, at their offsets, the edge ones 1 pixel wide or 9 high.
        makeGif ("many-frames", { "-size", "64x48", "-seed", "4", "plasma:", "-crop", "21x13", "-colors", "8" }),

        // Enough colours and pixels to fill the string table, so clear codes come mid-image.
        makeGif ("full-table", { "-size", "200x150", "-seed", "5", "plasma:fractal", "-colors", "256" }),
    };

    for (const auto& file : files)
        expectSameAsImageMagick (file);
}
