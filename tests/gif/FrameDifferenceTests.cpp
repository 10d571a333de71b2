#include "FrameDifference.h"

#include <gtest/gtest.h>

namespace
{
    juce::Image blackPicture (int width, int height)
    {
        juce::Image picture (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
        picture.clear (picture.getBounds(), juce::Colours::black);
        return picture;
    }

    /** Every screen pixel where the two pictures differ, or within the margin of one that does. */
    juce::RectangleList<int> differingPixelsWithMargin (const juce::Image& a, juce::Point<int> aPosition,
                                                        const juce::Image& b, juce::Point<int> bPosition, int margin)
    {
        const auto at = [] (const juce::Image& picture, juce::Point<int> position, int x, int y)
        {
            const auto inside = juce::Rectangle<int> (position.x, position.y, picture.getWidth(), picture.getHeight()).contains (x, y);
            return inside ? picture.getPixelAt (x - position.x, y - position.y) : juce::Colour (juce::Colours::black);
        };

        const auto both = a.getBounds().translated (aPosition.x, aPosition.y).getUnion (b.getBounds().translated (bPosition.x, bPosition.y));
        juce::RectangleList<int> pixels;

        for (int y = both.getY(); y < both.getBottom(); ++y)
            for (int x = both.getX(); x < both.getRight(); ++x)
                if (at (a, aPosition, x, y) != at (b, bPosition, x, y))
                    pixels.add (juce::Rectangle<int> (x, y, 1, 1).expanded (margin));

        return pixels;
    }
}

TEST (FrameDifference, BandsHoldEveryDifferingPixelWithItsMarginAndNoMoreColumns)
{
    // A ring of pixels on a 40 × 40 picture, and the same picture moved, each against a plain one.
    auto ring = blackPicture (40, 40);
    {
        juce::Graphics g (ring);
        g.setColour (juce::Colours::orange);
        g.drawEllipse (4.0f, 4.0f, 32.0f, 32.0f, 3.0f);
    }

    const auto plain = blackPicture (40, 40);

    const struct
    {
        const char* name;
        juce::Point<int> ringPosition, plainPosition;
        int bandHeight, margin;
    } cases[]
    {
        { "in place, no margin",       {},        {},        8,  0 },
        { "in place, a margin of 2",   {},        {},        8,  2 },
        { "tall bands",                {},        {},        64, 2 },
        { "one row per band",          {},        {},        1,  1 },
        { "placed apart on the screen", { 30, 5 }, { 3, 12 }, 8,  2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto bands = jif::findDifferingBands (ring, c.ringPosition, plain, c.plainPosition, c.bandHeight, c.margin);
        const auto needed = differingPixelsWithMargin (ring, c.ringPosition, plain, c.plainPosition, c.margin);

        auto missed = needed;
        missed.subtract (bands);
        EXPECT_TRUE (missed.isEmpty()) << missed.getBounds().toString();

        // No band reaches past what it must hold: each is exactly as wide as its rows need.
        for (const auto& band : bands)
        {
            auto rowsNeeded = needed;
            rowsNeeded.clipTo (band.withX (-1000).withWidth (3000));
            EXPECT_EQ (band.getX(), rowsNeeded.getBounds().getX()) << band.toString();
            EXPECT_EQ (band.getRight(), rowsNeeded.getBounds().getRight()) << band.toString();
        }
    }
}

TEST (FrameDifference, SamePicturesOnTheScreenGiveNoBands)
{
    auto dot = blackPicture (6, 6);
    dot.setPixelAt (3, 3, juce::Colours::white);

    EXPECT_TRUE (jif::findDifferingBands (dot, { 10, 10 }, dot, { 10, 10 }, 8, 2).isEmpty());

    // A black edge looks the same whether the picture is there or not.
    auto framed = blackPicture (10, 10);
    framed.setPixelAt (3, 3, juce::Colours::white);
    EXPECT_TRUE (jif::findDifferingBands (dot, { 10, 10 }, framed, { 10, 10 }, 8, 2).isEmpty());

    // One pixel apart: the bands of three rows, laid from two rows above the pictures, that hold the
    // pixel and its margin (rows 13 to 17), merged into one.
    dot.setPixelAt (0, 5, juce::Colours::red);
    const auto bands = jif::findDifferingBands (dot, { 10, 10 }, framed, { 10, 10 }, 3, 2);
    ASSERT_EQ (bands.getNumRectangles(), 1);
    EXPECT_EQ (bands.getRectangle (0), juce::Rectangle<int> (8, 11, 5, 9));
}
