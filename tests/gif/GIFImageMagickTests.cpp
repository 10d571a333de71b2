// Decodes GIFs that ImageMagick wrote and compares every image, as stored and not composited,
// with ImageMagick's own reading of the same file.

#include "GifTestStreams.h"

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

        // The same transparent index in every image: the decoder keeps an index for the images after it.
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
