#include "JIF.h"
#include "BinaryData.h"
#include "GifTestStreams.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace giftest;

namespace
{
    const juce::Colour background (0xff505050);
    const juce::Colour red (0xffff0000), green (0xff00ff00), blue (0xff0000ff), yellow (0xffffff00);
    const juce::Colour unpainted (0xffff00ff);
    constexpr int transparentIndex = 7;

    const std::vector<Rgb> colours { { 0x50, 0x50, 0x50 }, { 0xff, 0, 0 }, { 0, 0xff, 0 }, { 0, 0, 0xff },
                                     { 0xff, 0xff, 0 }, { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 } };

    TestImage solid (int left, int top, int size, int index)
    {
        TestImage picture;
        picture.left = left;
        picture.top = top;
        picture.width = picture.height = size;
        picture.indices.assign ((size_t) (size * size), index);
        picture.lzw.minimumCodeSize = 3;
        return picture;
    }

    /*  On a 16 x 16 screen, whose largest image is 8 x 8:
        image 0 covers the largest frame's 8 x 8, red on the left half, transparent on the right;
        images 1 to 3 are 4 x 4 squares, green, blue and yellow, each one pixel further down and right.
        The trailer after the last image makes a fifth entry, a copy of the fourth.
    */
    Bytes layeredAnimation()
    {
        auto first = solid (0, 0, 8, 1);

        for (int y = 0; y < 8; ++y)
            for (int x = 4; x < 8; ++x)
                first.indices[(size_t) (y * 8 + x)] = transparentIndex;

        return GifBuilder (16, 16, colours, 0)
                   .graphicControl (transparentIndex)
                   .image (first)
                   .image (solid (0, 0, 4, 2))
                   .image (solid (1, 1, 4, 3))
                   .image (solid (2, 2, 4, 4))
                   .finish();
    }

    struct Canvas
    {
        explicit Canvas (int size)
            : image (juce::Image::ARGB, size, size, true)
        {
            image.clear (image.getBounds(), unpainted);
        }

        void paint (jif::JIF& player, juce::Rectangle<float> area)
        {
            juce::Graphics g (image);
            g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality); // crisp pixels to compare
            player.paint (g, area);
        }

        juce::Colour at (int x, int y) const { return image.getPixelAt (x, y); }

        juce::Image image;
    };

    class LayeredJIF : public ::testing::Test
    {
    protected:
        LayeredJIF()
        {
            player.load (gif.data(), gif.size());
        }

        void advance (int numFrames)
        {
            for (int i = 0; i < numFrames; ++i)
                player.advanceFrame();
        }

        const Bytes gif = layeredAnimation();
        jif::JIF player;
        Canvas canvas { 8 };
        const juce::Rectangle<float> area { 0.0f, 0.0f, 8.0f, 8.0f };
    };
}

TEST (JIF, FrameListHoldsEveryImagePlusTheRepeatedLast)
{
    const auto single = solid (0, 0, 2, 1);
    auto empty = solid (0, 0, 2, 1);
    empty.width = 0;

    // A byte after the last row that reads as the trailer must not count as one.
    auto trailerInData = solid (0, 0, 2, 1);
    trailerInData.junkBeforeTerminator = { 0x3b };

    const struct
    {
        const char* name;
        Bytes gif;
        int numFrames;
    } cases[] {
        { "four images and a trailer", layeredAnimation(), 5 },
        { "one image and a trailer", GifBuilder (2, 2, colours).image (single).finish(), 2 },
        { "an empty image is no frame", GifBuilder (2, 2, colours).image (empty).image (single).finish(), 2 },
        { "only an empty image", GifBuilder (2, 2, colours).image (empty).finish(), 0 },
        { "a trailer byte in an image's data", GifBuilder (2, 2, colours).image (trailerInData).image (single).finish(), 3 },
        { "header only", GifBuilder (2, 2, colours).finish(), 0 },
        { "not a GIF", Bytes { 'n', 'o', 'p', 'e' }, 0 },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        jif::JIF player;
        player.load (testCase.gif.data(), testCase.gif.size());

        EXPECT_EQ (player.getNumFrames(), testCase.numFrames);
        EXPECT_EQ ((int) player.getFrames().size(), testCase.numFrames);
        EXPECT_EQ (player.getCurrentFrame(), 0);

        for (const auto& frame : player.getFrames())
            EXPECT_TRUE (frame.image.isValid());
    }
}

TEST (JIF, BoundsAreFractionsOfTheLargestFrame)
{
    // The largest width and height may come from different images, and neither the screen
    // nor the furthest right or bottom edge counts.
    const auto offCentre = GifBuilder (20, 20, colours).image (solid (0, 0, 8, 1)).image (solid (10, 12, 4, 2)).finish();
    auto wide = solid (0, 0, 8, 1);
    wide.height = 4;
    wide.indices.resize (8 * 4);
    auto tall = solid (1, 3, 4, 3);
    tall.height = 6;
    tall.indices.resize (4 * 6, 3);
    const auto mixedSizes = GifBuilder (20, 20, colours).image (wide).image (tall).finish();

    const struct
    {
        const char* name;
        Bytes gif;
        std::vector<juce::Rectangle<float>> bounds;
    } cases[] {
        { "layered", layeredAnimation(),
          { { 0.0f, 0.0f, 1.0f, 1.0f }, { 0.0f, 0.0f, 0.5f, 0.5f }, { 0.125f, 0.125f, 0.5f, 0.5f },
            { 0.25f, 0.25f, 0.5f, 0.5f }, { 0.25f, 0.25f, 0.5f, 0.5f } } },
        { "off centre", offCentre,
          { { 0.0f, 0.0f, 1.0f, 1.0f }, { 1.25f, 1.5f, 0.5f, 0.5f }, { 1.25f, 1.5f, 0.5f, 0.5f } } },
        { "widest and tallest differ", mixedSizes,
          { { 0.0f, 0.0f, 1.0f, 4.0f / 6.0f }, { 0.125f, 0.5f, 0.5f, 1.0f }, { 0.125f, 0.5f, 0.5f, 1.0f } } },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        jif::JIF player;
        player.load (testCase.gif.data(), testCase.gif.size());
        ASSERT_EQ (player.getFrames().size(), testCase.bounds.size());

        for (size_t i = 0; i < testCase.bounds.size(); ++i)
            EXPECT_EQ (player.getFrames()[i].bounds, testCase.bounds[i]) << "entry " << i;

        EXPECT_EQ (player.getFrames().back().image, player.getFrames()[testCase.bounds.size() - 2].image);
        EXPECT_EQ (player.getBackgroundColour(), background);
        EXPECT_EQ (player.getLastPaintedFrame(), -1);
    }
}

TEST_F (LayeredJIF, PaintsOnlyTheEntriesThatBecameDue)
{
    canvas.paint (player, area);
    EXPECT_EQ (player.getLastPaintedFrame(), 0);
    EXPECT_EQ (canvas.at (0, 0), red);
    EXPECT_EQ (canvas.at (3, 3), red);       // where the later squares would be
    EXPECT_EQ (canvas.at (6, 6), unpainted); // image 0's transparent half

    // Marks that only a repeated entry 0 would paint over.
    canvas.image.setPixelAt (0, 7, unpainted);
    canvas.paint (player, area);
    EXPECT_EQ (canvas.at (0, 7), unpainted);

    advance (3);
    canvas.paint (player, area);
    EXPECT_EQ (player.getLastPaintedFrame(), 3);
    EXPECT_EQ (canvas.at (0, 0), green);  // square 1 only
    EXPECT_EQ (canvas.at (1, 1), blue);   // squares 1 and 2: 2 on top
    EXPECT_EQ (canvas.at (3, 3), yellow); // all three: 3 on top
    EXPECT_EQ (canvas.at (5, 5), yellow); // square 3 over the transparent half
    EXPECT_EQ (canvas.at (0, 7), unpainted);
    EXPECT_EQ (canvas.at (7, 7), unpainted);
}

TEST_F (LayeredJIF, WrapStartsAgainFromTheBackgroundColour)
{
    for (int i = 0; i < 4; ++i)
    {
        canvas.paint (player, area);
        advance (1);
    }

    EXPECT_EQ (player.getCurrentFrame(), 4);
    advance (1);
    EXPECT_EQ (player.getCurrentFrame(), 0);

    canvas.paint (player, area);
    EXPECT_EQ (canvas.at (6, 6), background);
    EXPECT_EQ (canvas.at (3, 3), red);
    EXPECT_EQ (canvas.at (0, 0), red);
    EXPECT_EQ (player.getLastPaintedFrame(), 0);
}

TEST_F (LayeredJIF, ScalesToTheAreaSizeButPlacesFromTheOrigin)
{
    Canvas larger (20);
    const juce::Rectangle<float> offsetArea (4.0f, 4.0f, 16.0f, 16.0f);

    larger.paint (player, offsetArea);
    EXPECT_EQ (larger.at (1, 1), red);
    EXPECT_EQ (larger.at (6, 14), red);
    EXPECT_EQ (larger.at (9, 1), unpainted);
    EXPECT_EQ (larger.at (17, 17), unpainted); // beyond area's size from (0, 0), though inside area

    advance (3);
    larger.paint (player, offsetArea);
    EXPECT_EQ (larger.at (1, 1), green);
    EXPECT_EQ (larger.at (3, 3), blue);
    EXPECT_EQ (larger.at (5, 5), yellow);
    EXPECT_EQ (larger.at (11, 11), yellow);
    EXPECT_EQ (larger.at (12, 12), unpainted);
}

// Every entry lies on the logical screen, which is cut to 4096 x 4096 where the header asks for
// more: an image partly beyond an edge shows only its part on the screen, one wholly beyond shows
// nothing of itself (it makes an entry only for what the image before it restores), and an entry
// that carries a restored area along with the next image never grows past the screen, however far
// apart the two lie. Before, a 1 x 1 image near offset 65535 after one at the origin asked for a 16 GiB picture.
TEST (JIF, EntriesStayOnTheLogicalScreen)
{
    const auto dot = [] (int left, int top) { return solid (left, top, 1, 1); };

    // Red, green, blue and yellow quarters, reaching two columns and one row past a 10 x 10 screen.
    auto quarters = solid (8, 7, 4, 1);

    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            quarters.indices[(size_t) (y * 4 + x)] = 1 + (x >= 2 ? 1 : 0) + (y >= 2 ? 2 : 0);

    const struct
    {
        const char* name;
        Bytes gif;
        juce::Rectangle<int> screen;
        std::vector<juce::Rectangle<int>> placements;
    } cases[] {
        { "far apart, the first restored to the background",
          GifBuilder (10, 10, colours).graphicControl (-1, 2).image (dot (0, 0))
                                      .graphicControl (-1, 1).image (dot (2000, 2000))
                                      .image (dot (9, 9)).finish(),
          { 0, 0, 10, 10 }, { { 0, 0, 1, 1 }, { 0, 0, 1, 1 }, { 9, 9, 1, 1 }, { 9, 9, 1, 1 } } },

        { "far apart, each restored to the picture before",
          GifBuilder (10, 10, colours).graphicControl (-1, 3).image (dot (0, 0))
                                      .graphicControl (-1, 3).image (dot (1500, 1500))
                                      .graphicControl (-1, 3).image (dot (9, 0))
                                      .image (dot (0, 9)).finish(),
          { 0, 0, 10, 10 }, { { 0, 0, 1, 1 }, { 0, 0, 1, 1 }, { 9, 0, 1, 1 }, { 0, 0, 10, 10 }, { 0, 0, 10, 10 } } },

        { "partly beyond the right and bottom edges",
          GifBuilder (10, 10, colours).image (quarters).finish(),
          { 0, 0, 10, 10 }, { { 8, 7, 2, 3 }, { 8, 7, 2, 3 } } },

        { "wholly beyond, with nothing to restore",
          GifBuilder (10, 10, colours).image (solid (0, 0, 2, 1)).image (dot (10, 0)).image (dot (3, 3)).finish(),
          { 0, 0, 10, 10 }, { { 0, 0, 2, 2 }, { 3, 3, 1, 1 }, { 3, 3, 1, 1 } } },

        { "the first image wholly beyond",
          GifBuilder (10, 10, colours).image (dot (0, 10)).image (dot (3, 3)).finish(),
          { 0, 0, 10, 10 }, { { 3, 3, 1, 1 }, { 3, 3, 1, 1 } } },

        { "only an image wholly beyond",
          GifBuilder (10, 10, colours).image (dot (10, 10)).finish(),
          { 0, 0, 10, 10 }, {} },

        { "a screen larger than the largest image",
          GifBuilder (65535, 65535, colours).graphicControl (-1, 2).image (dot (0, 0))
                                            .graphicControl (-1, 1).image (dot (5000, 0))
                                            .image (dot (4095, 4095)).finish(),
          { 0, 0, 4096, 4096 }, { { 0, 0, 1, 1 }, { 0, 0, 1, 1 }, { 4095, 4095, 1, 1 }, { 4095, 4095, 1, 1 } } },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        jif::JIF player;
        player.load (testCase.gif.data(), testCase.gif.size());
        const auto& frames = player.getFrames();
        ASSERT_EQ (frames.size(), testCase.placements.size());

        for (size_t i = 0; i < frames.size(); ++i)
        {
            SCOPED_TRACE ("entry " + std::to_string (i));
            EXPECT_EQ (frames[i].placement, testCase.placements[i]);
            EXPECT_TRUE (testCase.screen.contains (frames[i].placement)) << frames[i].placement.toString();
            EXPECT_EQ (frames[i].image.getBounds(), frames[i].placement.withZeroOrigin());
        }
    }

    // The part of the quarters on the screen: the red and the blue quarter's first row.
    jif::JIF player;
    const auto gif = GifBuilder (10, 10, colours).image (quarters).finish();
    player.load (gif.data(), gif.size());
    ASSERT_FALSE (player.getFrames().empty());
    const auto& shown = player.getFrames().front().image;

    for (const auto& [x, y, colour] : { std::tuple { 0, 0, red }, { 1, 1, red }, { 0, 2, blue }, { 1, 2, blue } })
        EXPECT_EQ (shown.getPixelAt (x, y), colour) << x << ", " << y;
}

// What shows through the animation is black on the first round (the window's own black, which the
// first frame is drawn over) and the background colour once it has wrapped. An area restored to the
// background, or to a picture before it in which nothing covered that area, shows the same backdrop as
// the rest of the round: one entry a paint, or several due at once across the wrap.
TEST (JIF, RestoredAreasShowTheBackdropOfTheirRound)
{
    for (const auto disposal : { 2, 3 })
    {
        SCOPED_TRACE ("disposal " + std::to_string (disposal));

        // Image 0 is transparent but for a red corner; image 1, a green square at (2, 2), is
        // disposed of; image 2, a yellow dot at (0, 3), comes with that area restored.
        auto corner = solid (0, 0, 4, transparentIndex);
        corner.indices[0] = 1;
        const auto gif = GifBuilder (4, 4, colours, 0).graphicControl (transparentIndex).image (corner)
                                                      .graphicControl (-1, disposal).image (solid (2, 2, 2, 2))
                                                      .graphicControl (-1).image (solid (0, 3, 1, 4))
                                                      .finish();

        jif::JIF stepping, jumping;
        stepping.load (gif.data(), gif.size());
        jumping.load (gif.data(), gif.size());
        ASSERT_EQ (stepping.getNumFrames(), 4);

        Canvas steps (4), jumps (4);
        steps.image.clear (steps.image.getBounds(), juce::Colours::black);
        jumps.image.clear (jumps.image.getBounds(), juce::Colours::black);
        const juce::Rectangle<float> area (0.0f, 0.0f, 4.0f, 4.0f);

        for (int i = 0; i < 3; ++i)
        {
            steps.paint (stepping, area);
            stepping.advanceFrame();
        }

        EXPECT_EQ (steps.at (0, 0), red);
        EXPECT_EQ (steps.at (0, 3), yellow);
        EXPECT_EQ (steps.at (1, 1), juce::Colours::black);
        EXPECT_EQ (steps.at (3, 3), juce::Colours::black) << "restored on the first round";

        for (int i = 0; i < 4; ++i)   // the repeated last entry, then round to entry 2
        {
            steps.paint (stepping, area);
            stepping.advanceFrame();
        }

        for (int i = 0; i < 3; ++i)
            jumping.advanceFrame();

        jumps.paint (jumping, area);
        jumping.advanceFrame();
        ASSERT_EQ (jumping.getCurrentFrame(), 0);
        jumping.advanceFrame();
        jumping.advanceFrame();
        jumps.paint (jumping, area);   // the wrap and entries 0 to 2 in one paint

        for (const auto* canvas : { &steps, &jumps })
        {
            SCOPED_TRACE (canvas == &steps ? "one entry a paint" : "several at once");
            EXPECT_EQ (canvas->at (0, 0), red);
            EXPECT_EQ (canvas->at (0, 3), yellow);
            EXPECT_EQ (canvas->at (1, 1), background);
            EXPECT_EQ (canvas->at (3, 3), background) << "restored on the second round";
        }
    }
}

TEST (JIF, EmptyPlayerShowsThePlaceholderInTheArea)
{
    jif::JIF player;
    const Bytes notAGif { 'G', 'I', 'F' };
    player.load (notAGif.data(), notAGif.size());
    ASSERT_TRUE (player.getFrames().empty());

    player.advanceFrame();
    EXPECT_EQ (player.getCurrentFrame(), 0);

    // Bounds of the white text drawn, checking that everything else is black.
    const auto textBounds = [&player] (juce::Rectangle<float> area)
    {
        Canvas canvas (200);
        canvas.paint (player, area);
        juce::Rectangle<int> bounds;

        for (int y = 0; y < 200; ++y)
        {
            for (int x = 0; x < 200; ++x)
            {
                const auto pixel = canvas.at (x, y);

                if (pixel == juce::Colours::black)
                    continue;

                EXPECT_EQ (pixel.getRed(), pixel.getBlue()) << x << ", " << y;
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });
            }
        }

        return bounds;
    };

    const juce::Rectangle<float> area (30.4f, 19.6f, 120.0f, 90.0f);
    const auto text = textBounds (area);
    ASSERT_FALSE (text.isEmpty());

    // Three lines, taller than one line of text, centred in the area rounded to whole pixels.
    EXPECT_GT (text.getHeight(), 2 * text.getWidth() / 5);
    EXPECT_NEAR (text.getCentreX(), 30 + 60, 2);
    EXPECT_NEAR (text.getCentreY(), 20 + 45, 2);

    EXPECT_EQ (textBounds (area.translated (-30.4f, -19.6f)), text.translated (-30, -20));
    EXPECT_EQ (player.getCurrentFrame(), 0);
}

#if TREVASK_HAS_ANIMATION
TEST (JIF, ConstructionLoadsTheEmbeddedAnimation)
{
    jif::JIF player;

    EXPECT_EQ (player.getNumFrames(), 61);
    ASSERT_EQ (player.getFrames().size(), 61u);
    EXPECT_EQ (player.getCurrentFrame(), 0);
    EXPECT_EQ (player.getLastPaintedFrame(), -1);
    EXPECT_EQ (player.getBackgroundColour(), background);
    EXPECT_EQ (player.getFrames().front().bounds, juce::Rectangle<float> (0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ (player.getFrames()[60].image, player.getFrames()[59].image);

    for (int i = 0; i < 60; ++i)
        player.advanceFrame();

    EXPECT_EQ (player.getCurrentFrame(), 60);
    player.advanceFrame();
    EXPECT_EQ (player.getCurrentFrame(), 0);
}
#endif

//==============================================================================
namespace
{
    /** Two players of one GIF, painted in step: one as the editor used to (a black fill, then paint()),
        one with paintOverBlack(), each onto a canvas of its own at a display scale. */
    struct PaintsSideBySide
    {
        PaintsSideBySide (const void* gif, size_t size, float scaleToUse, juce::Rectangle<float> areaToUse)
            : scale (scaleToUse), area (areaToUse),
              filledThenPainted (makeCanvas()), paintedOverBlack (makeCanvas())
        {
            reference.load (gif, size);
            tested.load (gif, size);
        }

        juce::Image makeCanvas() const
        {
            juce::Image canvas (juce::Image::ARGB, juce::roundToInt (area.getWidth() * scale),
                                juce::roundToInt (area.getHeight() * scale), true, juce::SoftwareImageType());
            canvas.clear (canvas.getBounds(), unpainted);   // whatever a paint leaves out shows up
            return canvas;
        }

        /** One paint of both, clipped to a part of the area (in its own pixels) as a repaint is. */
        void paint (juce::Rectangle<int> clip)
        {
            paintEach (clip, clip);
        }

        void paintEach (juce::Rectangle<int> referenceClip, const juce::RectangleList<int>& testedClip)
        {
            if (! referenceClip.isEmpty())
            {
                juce::Graphics g (filledThenPainted);
                g.addTransform (juce::AffineTransform::scale (scale));
                g.reduceClipRegion (referenceClip);
                g.fillAll (juce::Colours::black);
                reference.paint (g, area);
            }

            if (! testedClip.isEmpty())
            {
                juce::Graphics g (paintedOverBlack);
                g.addTransform (juce::AffineTransform::scale (scale));
                g.reduceClipRegion (testedClip);
                tested.paintOverBlack (g, area);
            }
        }

        void advance (int numFrames)
        {
            for (int i = 0; i < numFrames; ++i)
            {
                reference.advanceFrame();
                tested.advanceFrame();
            }
        }

        /** The first pixel where the two canvases differ by more than the tolerance in a channel,
            described; empty when there is none. */
        std::string firstDifference (int tolerance = 0) const
        {
            const juce::Image::BitmapData expected (filledThenPainted, juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData actual (paintedOverBlack, juce::Image::BitmapData::readOnly);

            for (int y = 0; y < expected.height; ++y)
            {
                if (std::memcmp (expected.getLinePointer (y), actual.getLinePointer (y), (size_t) (expected.width * expected.pixelStride)) == 0)
                    continue;

                const auto differs = [tolerance] (juce::Colour a, juce::Colour b)
                {
                    return std::abs (a.getRed() - b.getRed()) > tolerance || std::abs (a.getGreen() - b.getGreen()) > tolerance
                        || std::abs (a.getBlue() - b.getBlue()) > tolerance || std::abs (a.getAlpha() - b.getAlpha()) > tolerance;
                };

                for (int x = 0; x < expected.width; ++x)
                    if (differs (expected.getPixelColour (x, y), actual.getPixelColour (x, y)))
                        return "at " + std::to_string (x) + ", " + std::to_string (y) + ": "
                             + expected.getPixelColour (x, y).toString().toStdString() + " painted as "
                             + actual.getPixelColour (x, y).toString().toStdString();
            }

            return {};
        }

        const float scale;
        const juce::Rectangle<float> area;
        jif::JIF reference, tested;
        juce::Image filledThenPainted, paintedOverBlack;
    };

    /** A run through the animation as a window sees it: the whole area first, then only the part
        each step names, one frame or several becoming due between paints, round the loop and on. */
    void expectSamePaints (const void* gif, size_t size, float scale, juce::Rectangle<float> area)
    {
        PaintsSideBySide paints (gif, size, scale, area);
        const auto whole = area.getSmallestIntegerContainer();
        const auto middle = whole.reduced (whole.getWidth() / 5, whole.getHeight() / 6);
        const auto numFrames = paints.tested.getNumFrames();

        struct Step { int framesToAdvance; juce::Rectangle<int> clip; };

        std::vector<Step> steps { { 0, whole }, { 0, whole }, { 1, whole }, { 1, middle }, { 3, whole }, { 1, middle.withTrimmedTop (3) } };

        for (int i = 0; i < numFrames; ++i)
            steps.push_back ({ 1, i % 2 == 0 ? whole : middle });   // round the loop, into the second round

        steps.insert (steps.end(), { { 3, whole }, { 1, middle } });   // several at once on a later round

        for (size_t i = 0; i < steps.size(); ++i)
        {
            paints.advance (steps[i].framesToAdvance);
            paints.paint (steps[i].clip);
            ASSERT_EQ (paints.firstDifference(), std::string()) << "step " << i << ", frame " << paints.tested.getCurrentFrame();
            ASSERT_EQ (paints.tested.getLastPaintedFrame(), paints.reference.getLastPaintedFrame()) << "step " << i;
        }
    }

    /** A window repainting only what the player says a tick changes, against one repainting everything
        on every tick: one frame at a time twice round the loop, once several frames at a time, and
        once after a paint with no new frame has blacked out part of the picture (as any repaint of
        the window between ticks does). The renderer resamples from where each clipped span starts,
        so at scales other than 1 and 2 a pixel may come out one level apart from the whole paint's. */
    void expectRepaintsOfTheChangedAreaAloneToShowTheSame (const void* gif, size_t size, float scale, juce::Rectangle<float> area)
    {
        PaintsSideBySide paints (gif, size, scale, area);
        const auto whole = area.getSmallestIntegerContainer();
        const auto numFrames = paints.tested.getNumFrames();

        paints.paint (whole);

        for (int tick = 1; tick <= 2 * numFrames + 4; ++tick)
        {
            if (tick == numFrames / 2)
            {
                const auto patch = whole.reduced (whole.getWidth() / 3, whole.getHeight() / 3);
                paints.paint (patch);
            }

            paints.advance (tick == numFrames ? 3 : 1);

            // As a window repaints them: each part to whole pixels, all of them in one paint.
            juce::RectangleList<int> changed;

            for (const auto& part : paints.tested.getAreaToRepaint (area))
                changed.add (part.getSmallestIntegerContainer());

            paints.paintEach (whole, changed);

            const auto tolerance = scale == 1.0f || scale == 2.0f ? 0 : 1;
            ASSERT_EQ (paints.firstDifference (tolerance), std::string()) << "tick " << tick << ", frame " << paints.tested.getCurrentFrame()
                                                                << ", repainted " << changed.getNumRectangles() << " parts within "
                                                                << changed.getBounds().toString();
        }
    }
}

namespace
{
    std::vector<NamedGif> paintedAnimations()
    {
        auto animations = disposingAnimations();
        animations.push_back (imagesPastTheEdges());
        return animations;
    }

    // The host scales the editor offers: whole ones, where frames land on whole device pixels, and
    // fractional ones, where the renderer resamples them.
    constexpr float displayScales[] { 1.0f, 1.25f, 1.5f, 2.0f };
}

TEST (JIF, PaintOverBlackShowsWhatAFillAndAPaintShowedPixelForPixel)
{
    const auto gif = layeredAnimation();

    for (const auto scale : displayScales)
    {
        SCOPED_TRACE ("scale " + std::to_string (scale));

        // At the largest frame's own size (frames copied whole), and larger (frames resampled).
        expectSamePaints (gif.data(), gif.size(), scale, { 0.0f, 0.0f, 8.0f, 8.0f });
        expectSamePaints (gif.data(), gif.size(), scale, { 0.0f, 0.0f, 11.0f, 13.0f });

        // Without frames: the placeholder.
        const Bytes notAGif { 'n', 'o', 'p', 'e' };
        expectSamePaints (notAGif.data(), notAGif.size(), scale, { 0.0f, 0.0f, 120.0f, 90.0f });

        for (const auto& disposing : paintedAnimations())
            expectSamePaints (disposing.gif.data(), disposing.gif.size(), scale, { 0.0f, 0.0f, 17.0f, 13.0f });

       #if TREVASK_HAS_ANIMATION
        expectSamePaints (BinaryData::phaserBG_gif, (size_t) BinaryData::phaserBG_gifSize, scale, { 0.0f, 0.0f, 640.0f, 480.0f });
       #endif
    }
}

TEST (JIF, RepaintingOnlyWhatATickChangesShowsWhatRepaintingEverythingShowed)
{
    const auto gif = layeredAnimation();

    for (const auto scale : displayScales)
    {
        SCOPED_TRACE ("scale " + std::to_string (scale));
        expectRepaintsOfTheChangedAreaAloneToShowTheSame (gif.data(), gif.size(), scale, { 0.0f, 0.0f, 8.0f, 8.0f });
        expectRepaintsOfTheChangedAreaAloneToShowTheSame (gif.data(), gif.size(), scale, { 0.0f, 0.0f, 11.0f, 13.0f });

        for (const auto& disposing : paintedAnimations())
            expectRepaintsOfTheChangedAreaAloneToShowTheSame (disposing.gif.data(), disposing.gif.size(), scale, { 0.0f, 0.0f, 12.0f, 10.0f });

       #if TREVASK_HAS_ANIMATION
        expectRepaintsOfTheChangedAreaAloneToShowTheSame (BinaryData::phaserBG_gif, (size_t) BinaryData::phaserBG_gifSize, scale, { 0.0f, 0.0f, 640.0f, 480.0f });
       #endif
    }
}
