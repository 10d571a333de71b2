#include "GIFDecoder.h"
#include "EditorTestSupport.h"

#include "ProcessorHarness.h"

namespace
{
    const juce::Rectangle<int> animationCentre { 200, 110, 240, 270 };   // no child covers it while the help is closed

    bool isBlack (juce::Colour c)
    {
        return c.getRed() == 0 && c.getGreen() == 0 && c.getBlue() == 0;
    }

    bool isClose (juce::Colour a, juce::Colour b, int tolerance = 2)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance
            && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    /** A colour over black, as it shows in the window. */
    juce::Colour overBlack (juce::Colour c)
    {
        return juce::Colours::black.overlaidWith (c);
    }

    template <typename Predicate>
    int countPixels (const juce::Image& image, juce::Rectangle<int> area, Predicate&& predicate)
    {
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (predicate (x, y, image.getPixelAt (x, y)))
                    ++count;

        return count;
    }

    void savePng (const juce::Image& image, const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();
        juce::PNGImageFormat().writeImageToStream (image, stream);
    }
}

/** An editor over a processor that has run one block at 120 BPM, so every caption holds a value. */
struct EditorSnapshotTest  : public EditorFixture
{
    void SetUp() override
    {
        processor.setPlayHead (&playHead);
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);

        juce::AudioBuffer<float> block (2, 512);
        block.clear();
        juce::MidiBuffer midi;
        processor.processBlock (block, midi);

        openEditor();
    }

    FixedTempoPlayHead playHead;
};

TEST_F (EditorSnapshotTest, LayersShowInTheirPlaces)
{
    const auto firstPaint = paintEditor();
    const auto secondPaint = paintEditor();   // no frame became due in between, so only the fill remains

    savePng (firstPaint, juce::File (TREVASK_BINARY_DIR).getChildFile ("editor.png"));

    if (juce::SystemStats::getEnvironmentVariable ("TREVASK_WRITE_EDITOR_SNAPSHOT", {}).isNotEmpty())
        savePng (firstPaint, juce::File (TREVASK_SOURCE_DIR).getChildFile ("docs/editor.png"));

   #if TREVASK_HAS_ANIMATION
    const auto centreArea = animationCentre.getWidth() * animationCentre.getHeight();

    // Black fill beneath the animation.
    EXPECT_EQ (countPixels (secondPaint, animationCentre, [] (int, int, juce::Colour c) { return isBlack (c); }), centreArea);

    // The animation's first frame over the whole window on the first paint.
    // Decoded by our own decoder, which the GIF tests hold against ImageMagick (JUCE's GIF loader
    // reads outside its buffer on this file, as the sanitizer build shows).
    juce::MemoryInputStream gifStream (BinaryData::phaserBG_gif, BinaryData::phaserBG_gifSize, false);
    std::unique_ptr<jif::GIFDecoder> decoder;
    ASSERT_TRUE (jif::GIFDecoder::open (decoder, gifStream));
    decoder->readNextFrame();
    const auto firstFrame = decoder->image;
    ASSERT_EQ (firstFrame.getBounds(), editor->getLocalBounds());

    const auto matchesFirstFrame = [&firstFrame] (int x, int y, juce::Colour c) { return isClose (c, overBlack (firstFrame.getPixelAt (x, y))); };
    const auto notBlack = [] (int, int, juce::Colour c) { return ! isBlack (c); };

    EXPECT_GT (countPixels (firstPaint, animationCentre, notBlack), centreArea / 2) << "the first frame tells itself apart from the fill";
    EXPECT_GT (countPixels (firstPaint, animationCentre, matchesFirstFrame), centreArea * 99 / 100);
   #endif

    // Each knob shows its picture of the strip.
    const auto strip = cachedImage (BinaryData::phaser_png, BinaryData::phaser_pngSize);

    for (auto* id : { "balanceKnob", "delayKnob", "feedbackKnob", "lfoKnob", "frequencyKnob", "mixKnob" })
    {
        auto& k = knob (id);
        const auto frameTop = k.getFrameIndex() * 64;
        const auto matchesPicture = [&k, &strip, frameTop] (int x, int y, juce::Colour c)
        {
            return isClose (c, overBlack (strip.getPixelAt (x - k.getX(), frameTop + y - k.getY())));
        };

        EXPECT_EQ (countPixels (secondPaint, k.getBounds(), matchesPicture), 64 * 64) << id;
    }

    // Caption text over the black fill, under each knob, and the tempo.
    const auto bright = [] (int, int, juce::Colour c) { return c.getBrightness() > 0.7f; };

    for (const auto x : { 1, 77, 152, 410, 486, 561 })
        EXPECT_GT (countPixels (secondPaint, { x, 465, 80, 15 }, bright), 20) << "caption at " << x;

    EXPECT_GT (countPixels (secondPaint, { 86, 5, 34, 20 }, bright), 20) << "tempo";
}

#if TREVASK_HAS_ANIMATION
TEST_F (EditorSnapshotTest, AnimationAdvancesWithTheTimerAndHoldsStillWhileBypassed)
{
    const auto newFrameShows = [this]
    {
        const auto painted = paintEditor();
        return countPixels (painted, animationCentre, [] (int, int, juce::Colour c) { return ! isBlack (c); }) > 0;
    };

    paintEditor();

    auto advanced = false;

    for (int attempt = 0; attempt < 50 && ! advanced; ++attempt)
    {
        pumpMessages (40);
        advanced = newFrameShows();
    }

    EXPECT_TRUE (advanced) << "the timer brings the next frames";

    click ("bypassButton");
    paintEditor();   // brings the picture up to the frame where bypass stopped it
    pumpMessages (200);

    EXPECT_FALSE (newFrameShows()) << "no frame becomes due while bypassed";
}
#endif
