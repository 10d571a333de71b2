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

    // The texts over the black fill, each showing its value: the tempo the block reported and the
    // defaults under the knobs.
    const auto expectedTexts = textsOverBlack (*editor, makeValueTexts ("120", { "1.000000", "0.400000", "0.700000", "0.800000", "2.000000", "0.500000" }));
    const auto labelsAlone = textsOverBlack (*editor, makeValueTexts ("", {}));
    EXPECT_TRUE (samePixels (secondPaint, expectedTexts, tempoTextArea)) << "BPM";
    EXPECT_FALSE (samePixels (secondPaint, labelsAlone, tempoTextArea)) << "BPM without its value";

    for (const auto& [name, area] : captionAreas())
    {
        EXPECT_TRUE (samePixels (secondPaint, expectedTexts, area)) << name;
        EXPECT_FALSE (samePixels (secondPaint, labelsAlone, area)) << name << " without its value";
    }
}

#if TREVASK_HAS_ANIMATION
// Driven tick by tick: the editor is never on a display here, so nothing else ticks it. That a
// bypassed window stays still is the editor tests' business.
TEST_F (EditorSnapshotTest, EachTickPaintsTheNextFrame)
{
    const auto newFrameShows = [this]
    {
        const auto painted = paintEditor();
        return countPixels (painted, animationCentre, [] (int, int, juce::Colour c) { return ! isBlack (c); }) > 0;
    };

    paintEditor();
    ASSERT_FALSE (newFrameShows()) << "without a tick the fill alone is painted";

    auto framesShown = 0;

    for (int tick = 0; tick < 10; ++tick)
    {
        ppEditor().animationTick();
        framesShown += newFrameShows() ? 1 : 0;
    }

    EXPECT_EQ (framesShown, 10) << "every tick brings a frame that shows in the middle of the window";
}
#endif
