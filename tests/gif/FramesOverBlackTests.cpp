#include "FramesOverBlack.h"
#include "GifTestStreams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using giftest::firstDifference;

namespace
{
    /** An opaque picture whose every pixel differs from its neighbours, so a part cut one pixel off
        where it should be shows. */
    juce::Image makeNoisyPicture()
    {
        juce::Image picture (juce::Image::RGB, 37, 23, false, juce::SoftwareImageType());
        juce::Random random (7);

        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                picture.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u));

        return picture;
    }

}

// Kept parts are cut to the part asked for; a part that no kept part holds, or that reaches past
// the picture, is still doubled correctly; and what is worked out for those never spoils the kept ones.
TEST (FramesOverBlack, DoubledPartsAreThePictureDoubledWhetherKeptOrNot)
{
    const auto picture = makeNoisyPicture();
    FrameUpscaler reference;
    const auto wholeDoubled = reference.upscale (picture).createCopy();

    jif::FramesOverBlack frames;
    frames.reset (2);

    juce::RectangleList<int> toKeep;
    toKeep.add ({ 4, 0, 20, 8 });
    toKeep.add ({ 2, 8, 30, 8 });
    toKeep.add ({ 30, 20, 20, 10 });   // partly past the picture
    frames.keepDoubled (0, picture, toKeep);

    // A later call for the same frame changes nothing, so this part stays unkept.
    frames.keepDoubled (0, picture, juce::RectangleList<int> ({ 0, 16, 37, 7 }));

    struct Case { const char* what; juce::Rectangle<int> part; };

    const Case cases[] {
        { "a kept part whole",                     { 4, 0, 20, 8 } },
        { "inside a kept part",                    { 7, 9, 11, 5 } },
        { "at a kept part's edge",                 { 2, 15, 30, 1 } },
        { "across two kept parts",                 { 5, 4, 10, 8 } },
        { "kept part cut by the picture's edge",   { 31, 20, 6, 3 } },
        { "held by no kept part",                  { 0, 16, 37, 7 } },
        { "reaching past the picture",             { 30, 18, 20, 20 } },
        { "a kept part again, after the others",   { 2, 8, 30, 8 } },
    };

    const auto expectEveryCaseDoubled = [&] (const std::string& when)
    {
        for (const auto& c : cases)
        {
            const auto within = c.part.getIntersection (picture.getBounds());
            EXPECT_EQ (firstDifference (wholeDoubled.getClippedImage (within * 2), frames.doubledPart (0, picture, c.part)), std::string())
                << c.what << ", " << when;
        }
    };

    expectEveryCaseDoubled ("kept");

    // Let go (the window left 2x): still right, and the next call keeps parts again.
    frames.forgetDoubled();
    expectEveryCaseDoubled ("after letting go");
    frames.keepDoubled (0, picture, juce::RectangleList<int> ({ 0, 16, 37, 7 }));
    expectEveryCaseDoubled ("kept anew");

    EXPECT_FALSE (frames.doubledPart (0, picture, { 40, 0, 5, 5 }).isValid()) << "a part wholly outside the picture";
}

TEST (FramesOverBlack, AnotherFramesPartsAreItsOwn)
{
    const auto first = makeNoisyPicture();
    auto second = first.createCopy();
    second.clear ({ 0, 0, 10, 10 }, juce::Colours::red);

    jif::FramesOverBlack frames;
    frames.reset (2);
    frames.keepDoubled (0, first, juce::RectangleList<int> (first.getBounds()));
    frames.keepDoubled (1, second, juce::RectangleList<int> ({ 20, 0, 10, 10 }));

    FrameUpscaler reference;
    const auto secondDoubled = reference.upscale (second).createCopy();
    const juce::Rectangle<int> corner (0, 0, 12, 12);
    EXPECT_EQ (firstDifference (secondDoubled.getClippedImage (corner * 2), frames.doubledPart (1, second, corner)), std::string());
}
