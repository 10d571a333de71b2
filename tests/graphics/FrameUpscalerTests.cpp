/*
 * Checks that FrameUpscaler doubles a picture as juce::Graphics draws it at twice the size, and
 * that one upscaler can take different pictures in turn. Pictures are drawn into software images,
 * doubled and compared pixel by pixel, in ARGB and, except for the shrinking frame, in RGB too.
 * The comparison with the renderer allows a small difference; the others demand equal pixels. The
 * tests of parts use a doubling of the whole picture as reference, and double another picture
 * first so that pixels outside the parts can be told apart.
 */
#include "FrameUpscaler.h"

#include <gtest/gtest.h>

namespace
{
    /** Soft shapes with transparent, half-transparent and opaque parts, like the animation's frames. */
    juce::Image makeFrame (juce::Image::PixelFormat format)
    {
        // Both sides are odd and they differ, so swapping width and height or rounding to an even
        // size would show in the doubled picture.
        juce::Image frame (format, 41, 29, true, juce::SoftwareImageType());
        juce::Graphics g (frame);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffff3366), 0.0f, 0.0f, juce::Colour (0x402040ff), 41.0f, 29.0f, true));
        g.fillEllipse (3.0f, 2.0f, 35.0f, 24.0f);
        g.setColour (juce::Colours::white.withAlpha (0.7f));
        g.drawLine (0.0f, 28.0f, 40.0f, 0.0f, 2.5f);
        return frame;
    }

    /** The renderer's own 2x drawing of the frame, which the upscaler must reproduce. */
    juce::Image drawnByTheRenderer (const juce::Image& frame)
    {
        // The canvas is ARGB whatever the frame's format, as in drawnFromTheUpscaler, so both
        // results are read back from the same kind of pixels.
        juce::Image out (juce::Image::ARGB, frame.getWidth() * 2, frame.getHeight() * 2, true, juce::SoftwareImageType());
        juce::Graphics g (out);
        g.drawImageTransformed (frame, juce::AffineTransform::scale (2.0f));
        return out;
    }

    juce::Image drawnFromTheUpscaler (FrameUpscaler& upscaler, const juce::Image& frame)
    {
        juce::Image out (juce::Image::ARGB, frame.getWidth() * 2, frame.getHeight() * 2, true, juce::SoftwareImageType());
        juce::Graphics g (out);
        g.drawImageAt (upscaler.upscale (frame), 0, 0);
        return out;
    }
}

TEST (FrameUpscaler, DoublesAPictureAsTheRenderersOwnResamplingDoes)
{
    // Shared by both passes, so the RGB frame also meets whatever the ARGB frame left in the
    // upscaler.
    FrameUpscaler upscaler;

    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
    {
        const auto frame = makeFrame (format);
        const auto expected = drawnByTheRenderer (frame);
        const auto actual = drawnFromTheUpscaler (upscaler, frame);
        // 41 by 29 doubles to 82 by 58. The pixels in actual are already on a canvas of their own,
        // so upscaling again here cannot change them.
        ASSERT_EQ (upscaler.upscale (frame).getWidth(), 82);
        ASSERT_EQ (upscaler.upscale (frame).getHeight(), 58);

        // Inside, where both interpolate between four pixels; the renderer treats the outermost
        // half-pixel its own way, so the border row and column are left out.
        int largest = 0;
        for (int y = 1; y < expected.getHeight() - 1; ++y)
        {
            for (int x = 1; x < expected.getWidth() - 1; ++x)
            {
                const auto a = expected.getPixelAt (x, y), b = actual.getPixelAt (x, y);
                // The channels are unsigned bytes but are subtracted as int, so 10 - 13 gives -3
                // and counts as 3 instead of wrapping round.
                largest = std::max ({ largest, std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                      std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()) });
            }
        }

        EXPECT_LE (largest, 3) << (format == juce::Image::ARGB ? "ARGB" : "RGB");
    }
}

TEST (FrameUpscaler, ASmallerFrameAfterALargerOneLeavesNoTrace)
{
    FrameUpscaler upscaler;
    juce::Image large (juce::Image::ARGB, 30, 30, true, juce::SoftwareImageType());
    large.clear (large.getBounds(), juce::Colours::red);
    // Leaves a red 60 by 60 result behind; the next one must be 20 by 16, with no red in it.
    upscaler.upscale (large);

    juce::Image small (juce::Image::ARGB, 10, 8, true, juce::SoftwareImageType());
    small.clear (small.getBounds(), juce::Colours::blue);
    const auto doubled = upscaler.upscale (small);

    ASSERT_EQ (doubled.getBounds(), juce::Rectangle<int> (0, 0, 20, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ (doubled.getPixelAt (x, y), juce::Colour (juce::Colours::blue)) << x << ", " << y;
}

TEST (FrameUpscaler, DoublingAPartGivesWhatDoublingTheWholeGivesThereAndLeavesTheRest)
{
    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
    {
        const auto frame = makeFrame (format);
        FrameUpscaler whole, inParts;
        // A juce::Image is a handle to shared pixels, so the copy keeps the reference apart from
        // the upscaler's own.
        const auto expected = whole.upscale (frame).createCopy();

        // Another picture of the same size, doubled first, so that what is left of it shows.
        juce::Image other (format, frame.getWidth(), frame.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g (other);
            g.setGradientFill (juce::ColourGradient (juce::Colours::red, 0.0f, 0.0f, juce::Colours::blue, 41.0f, 29.0f, false));
            g.fillAll();
        }
        const auto otherDoubled = FrameUpscaler().upscale (other).createCopy();

        // Parts touching each edge and the corners, one in the middle, one partly outside the picture.
        for (const auto part : { juce::Rectangle<int> (0, 0, 5, 4), juce::Rectangle<int> (36, 25, 5, 4), juce::Rectangle<int> (12, 9, 7, 6),
                                 juce::Rectangle<int> (0, 14, 41, 1), juce::Rectangle<int> (30, -3, 20, 8) })
        {
            // Doubled afresh for each part; otherwise the part before would still show where
            // otherDoubled is expected.
            inParts.upscale (other);
            const auto actual = inParts.upscale (frame, part);
            // Clipped before doubling: 30, -3, 20, 8 becomes 30, 0, 11, 5 in the frame, and 60, 0,
            // 22, 10 in the result.
            const auto doubledPart = part.getIntersection (frame.getBounds()) * 2;

            for (int y = 0; y < expected.getHeight(); ++y)
                for (int x = 0; x < expected.getWidth(); ++x)
                    ASSERT_EQ (actual.getPixelAt (x, y), doubledPart.contains (x, y) ? expected.getPixelAt (x, y) : otherDoubled.getPixelAt (x, y))
                        << part.toString() << " at " << x << ", " << y << (format == juce::Image::ARGB ? " ARGB" : " RGB");
        }
    }
}

TEST (FrameUpscaler, DoublingSeveralPartsGivesWhatDoublingTheWholeGivesInEach)
{
    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
    {
        const auto frame = makeFrame (format);
        FrameUpscaler whole, inParts;
        const auto expected = whole.upscale (frame).createCopy();

        // Bands touching, apart, and one reaching outside the picture; what lies between them is
        // left as doubling an all-black picture of the same size left it.
        juce::RectangleList<int> parts;
        // The first two cover rows 0 to 4 and 5 to 8, so they meet without overlapping. The last
        // would run to row 34, but the picture ends at row 28.
        parts.add ({ 3, 0, 20, 5 });
        parts.add ({ 0, 5, 41, 4 });
        parts.add ({ 10, 16, 12, 3 });
        parts.add ({ 30, 26, 20, 9 });

        const juce::Image black (format, frame.getWidth(), frame.getHeight(), true, juce::SoftwareImageType());
        // Copied because the same upscaler doubles the frame on the next line.
        const auto blackDoubled = inParts.upscale (black).createCopy();
        const auto actual = inParts.upscale (frame, parts);

        // Each source pixel becomes a 2 by 2 block, so halving a position finds its source: 61, 57
        // comes from 30, 28, which is in the last part.
        for (int y = 0; y < expected.getHeight(); ++y)
            for (int x = 0; x < expected.getWidth(); ++x)
                ASSERT_EQ (actual.getPixelAt (x, y), parts.containsPoint (x / 2, y / 2) ? expected.getPixelAt (x, y) : blackDoubled.getPixelAt (x, y))
                    << x << ", " << y << (format == juce::Image::ARGB ? " ARGB" : " RGB");
    }
}
