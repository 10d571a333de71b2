/*
 * Checks how a film-strip knob chooses and paints one of its 31 stacked pictures. Several tests
 * build a strip of solid, distinct colours, set the knob's range, value and bounds, then paint it
 * into an image, so that a pixel's colour tells which picture was drawn; others only ask for the
 * picture index. The knob needs a size before it is painted, but not before its index is read.
 */
#include <gtest/gtest.h>

#include "BinaryData.h"
#include "FilmStripKnob.h"

namespace
{
    constexpr int frames = FilmStripKnob::stripFrames;

    // Red rises by 8 a picture, from 0 to 240 for index 30, so no two pictures share a colour and
    // the cast to eight bits does not wrap.
    juce::Colour colourOfFrame (int index)
    {
        return juce::Colour::fromRGB (static_cast<juce::uint8> (index * 8), 40, 200);
    }

    /** A strip whose pictures are solid and all different, so a painted pixel names its picture.
        Rows below the last whole picture (when the height is not a multiple of 31) are red. */
    juce::Image makeNumberedStrip (int frameWidth, int frameHeight, int extraRows = 0)
    {
        juce::Image strip (juce::Image::ARGB, frameWidth, frameHeight * frames + extraRows, true);
        juce::Graphics g (strip);

        for (int i = 0; i < frames; ++i)
        {
            g.setColour (colourOfFrame (i));
            g.fillRect (0, i * frameHeight, frameWidth, frameHeight);
        }

        g.setColour (juce::Colours::red);
        g.fillRect (0, frameHeight * frames, frameWidth, extraRows);
        return strip;
    }

    juce::Image paintKnob (FilmStripKnob& knob)
    {
        return knob.createComponentSnapshot (knob.getLocalBounds(), true, 1.0f);
    }

    /** True when every pixel of the painted knob has exactly this colour. */
    bool isFilledWith (const juce::Image& image, juce::Colour colour)
    {
        // An image without pixels passes, so the knob must have bounds before its picture is
        // judged here.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y) != colour)
                    return false;

        return true;
    }
}

TEST (FilmStripKnob, PictureIndexTruncatesTheProportionOverThirtySteps)
{
    struct Case { double proportion; int expectedIndex; };

    // 0.03 * 30 = 0.9 truncates to 0, 0.034 * 30 = 1.02 gives 1, and 0.999 * 30 = 29.97 stays at
    // 29, where rounding would give 30.
    const Case cases[]
    {
        { 0.0, 0 }, { 0.03, 0 }, { 0.034, 1 }, { 0.5, 15 }, { 0.999, 29 }, { 1.0, 30 },
        { -0.2, 0 }, { 1.2, 30 },   // out of range never leaves the strip
    };

    for (const auto& c : cases)
        EXPECT_EQ (FilmStripKnob::frameIndexForProportion (c.proportion), c.expectedIndex) << "proportion " << c.proportion;
}

TEST (FilmStripKnob, PictureFollowsTheValueAcrossTheKnobsRange)
{
    FilmStripKnob knob (makeNumberedStrip (64, 64), frames, false);
    knob.setRange (0.1, 2.0, 0.0);
    knob.setBounds (0, 0, 64, 64);

    struct Case { double proportionOfRange; int expectedIndex; };

    for (const auto& c : { Case { 0.0, 0 }, Case { 1.0, 30 }, Case { 0.999, 29 }, Case { 0.5, 15 } })
    {
        // The range starts at 0.1 and is 1.9 wide: the proportion 0.999 becomes the value 1.9981,
        // which would pick the last picture if it were itself taken as a proportion.
        knob.setValue (0.1 + c.proportionOfRange * 1.9, juce::dontSendNotification);

        EXPECT_EQ (knob.getFrameIndex(), c.expectedIndex) << "proportion " << c.proportionOfRange;
        EXPECT_TRUE (isFilledWith (paintKnob (knob), colourOfFrame (c.expectedIndex))) << "proportion " << c.proportionOfRange;
    }
}

TEST (FilmStripKnob, SkewedRangePicksThePictureOfTheSkewedProportion)
{
    FilmStripKnob knob (makeNumberedStrip (64, 64), frames, false);
    knob.setRange (0.0, 1.0, 0.0);
    knob.setSkewFactor (0.5);
    knob.setValue (0.5, juce::dontSendNotification);

    // sqrt (0.5) * 30 = 21.2
    EXPECT_EQ (knob.getFrameIndex(), 21);
}

TEST (FilmStripKnob, PictureIsStretchedToOtherBounds)
{
    FilmStripKnob knob (makeNumberedStrip (64, 64), frames, false);
    knob.setRange (0.0, 1.0, 0.0);
    knob.setValue (0.5, juce::dontSendNotification);
    knob.setBounds (0, 0, 20, 120);

    const auto painted = paintKnob (knob);

    // The outermost pixel on each side is left out, as resampling may blend it with what lies
    // beyond the picture.
    EXPECT_TRUE (isFilledWith (painted.getClippedImage ({ 1, 1, 18, 118 }), colourOfFrame (15)));
}

TEST (FilmStripKnob, RowsBelowTheLastWholePictureAreNeverShown)
{
    // The strip is 317 rows high: picture 30 fills rows 300 to 309 and the seven red rows follow,
    // so a picture height of 317 / 31 without truncation would let red in.
    FilmStripKnob knob (makeNumberedStrip (16, 10, 7), frames, false);
    knob.setRange (0.0, 1.0, 0.0);
    knob.setValue (1.0, juce::dontSendNotification);
    knob.setBounds (0, 0, 16, 10);

    EXPECT_TRUE (isFilledWith (paintKnob (knob), colourOfFrame (30)));
}

TEST (FilmStripKnob, InvalidStripDrawsNothingButStillTakesValues)
{
    FilmStripKnob knob (juce::Image(), frames, false);
    knob.setRange (0.0, 1.0, 0.0);
    knob.setBounds (0, 0, 64, 64);
    knob.setValue (0.7, juce::dontSendNotification);

    EXPECT_TRUE (isFilledWith (paintKnob (knob), juce::Colours::transparentBlack));
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.7);
}

TEST (FilmStripKnob, ShowsNoValueBoxAndIgnoresTheFrameCountArgument)
{
    const auto strip = juce::ImageCache::getFromMemory (BinaryData::phaser_png, BinaryData::phaser_pngSize);
    ASSERT_EQ (strip.getHeight(), 64 * frames);

    // Were the 5 used, a picture would be 1984 / 5 = 396 rows high and the knob would not show
    // rows 1920 to 1983 alone.
    FilmStripKnob knob (strip, 5, true);
    knob.setRange (0.0, 1.0, 0.0);
    knob.setBounds (0, 0, 64, 64);
    knob.setValue (1.0, juce::dontSendNotification);

    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);

    const auto painted = paintKnob (knob);
    const auto bottomPicture = strip.getClippedImage ({ 0, 64 * (frames - 1), 64, 64 });

    for (int y = 0; y < 64; y += 7)
        for (int x = 0; x < 64; x += 7)
            ASSERT_EQ (painted.getPixelAt (x, y), bottomPicture.getPixelAt (x, y)) << x << ", " << y;
}
