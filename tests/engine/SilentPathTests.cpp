// Silence after the echoes have died away takes a path of its own. It has to leave the LFO, the
// follower and everything else exactly where running every sample leaves them, since the first
// sound after it is filtered with them, and it has to hand back at the first sound.

#include "../support/DenormalMode.h"
#include "PingPongEngine.h"
#include "SilentStretch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
    using SilentStretch::bitsOf;

    /** The same input block by block into an engine that may take the silent path and one held to
        the full path, every output sample compared bit for bit. */
    class EnginePair
    {
    public:
        EnginePair (double rate, int numChannelsToUse, const BlockSettings& settingsToUse)
            : numChannels (numChannelsToUse), settings (settingsToUse)
        {
            for (auto* engine : { &fast, &full })
                engine->prepare (rate, numChannels);

            full.alwaysRunFullPath = true;
            delaySamples = fast.delaySamplesFor (settings.delay);
        }

        /** Noise from offset on in a block of blockSize samples, zeros before it. */
        void processNoise (int blockSize, int offset)
        {
            std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
            std::vector<std::vector<float>> block ((size_t) numChannels, std::vector<float> ((size_t) blockSize, 0.0f));

            for (auto& channel : block)
                for (int i = offset; i < blockSize; ++i)
                    channel[(size_t) i] = noise (random);

            process (block);
        }

        void processSilence (int blockSize, float signedZero = 0.0f)
        {
            process (std::vector<std::vector<float>> ((size_t) numChannels, std::vector<float> ((size_t) blockSize, signedZero)));
        }

        void expectTheSameState() const
        {
            EXPECT_EQ (bitsOf (fast.lfoPhase), bitsOf (full.lfoPhase));
            EXPECT_EQ (bitsOf (fast.envelopeLevel), bitsOf (full.envelopeLevel));
            EXPECT_EQ (bitsOf (fast.filterFrequency), bitsOf (full.filterFrequency));
            EXPECT_EQ (fast.delayWritePosition, full.delayWritePosition);

            for (size_t i = 0; i < fast.filters.size(); ++i)
            {
                EXPECT_EQ (bitsOf (fast.filters[i].b0), bitsOf (full.filters[i].b0));
                EXPECT_EQ (bitsOf (fast.filters[i].a1), bitsOf (full.filters[i].a1));
                EXPECT_EQ (bitsOf (fast.filters[i].a2), bitsOf (full.filters[i].a2));
                EXPECT_EQ (fast.filters[i].v1, full.filters[i].v1);
                EXPECT_EQ (fast.filters[i].v2, full.filters[i].v2);
            }
        }

        PingPongEngine fast, full;
        int differingSamples = 0;

    private:
        void process (std::vector<std::vector<float>> block)
        {
            auto copy = block;
            std::vector<float*> fastChannels, fullChannels;

            for (size_t c = 0; c < block.size(); ++c)
            {
                fastChannels.push_back (block[c].data());
                fullChannels.push_back (copy[c].data());
            }

            const auto numSamples = (int) block[0].size();
            fast.process (fastChannels.data(), numChannels, numSamples, settings, delaySamples);
            full.process (fullChannels.data(), numChannels, numSamples, settings, delaySamples);

            for (size_t c = 0; c < block.size(); ++c)
                for (size_t i = 0; i < block[c].size(); ++i)
                    differingSamples += bitsOf (block[c][i]) != bitsOf (copy[c][i]) ? 1 : 0;
        }

        int numChannels;
        BlockSettings settings;
        float delaySamples = 0.0f;
        std::mt19937 random { 11 };
    };
}

TEST (SilentPath, GivesTheFullPathsOutputBitForBitAndHandsBackAtTheFirstSound)
{
    // The 48 kHz rates' follower falls by one float step a sample (counted down in one go); at
    // 8 kHz its coefficient is another, and it goes sample by sample.
    struct Case { double rate; int channels; int blockSize; BlockSettings settings; bool flushToZero; float signedZero; };
    const Case cases[] = {
        { 48000.0, 2, 256, { 1.0f, 0.05f, 0.3f, 0.5f, 0.8f, 2.0f }, true, 0.0f },
        { 48000.0, 2, 256, { 1.0f, 0.05f, 0.3f, 0.5f, 0.8f, 2.0f }, false, -0.0f },
        { 48000.0, 1, 100, { 1.0f, 0.05f, 0.3f, 0.5f, 0.8f, 2.0f }, true, 0.0f },
        { 44100.0, 2, 512, { 0.3f, 0.2f, 0.5f, 0.7f, 0.9f, 5.0f }, true, -0.0f },
        { 8000.0, 2, 64, { 0.7f, 0.1f, 0.4f, 0.6f, 0.5f, 0.3f }, true, 0.0f },
        { 48000.0, 2, 256, { 1.0f, 0.001f, 0.3f, 0.5f, 0.8f, 2.0f }, true, 0.0f },   // the sample-by-sample path
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << c.channels << " channel(s), blocks of " << c.blockSize
                                         << (c.flushToZero ? ", flushing to zero" : ""));
        const DenormalMode mode (c.flushToZero);
        EnginePair engines (c.rate, c.channels, c.settings);

        const auto blocksPerSecond = (int) c.rate / c.blockSize;

        for (int i = 0; i < blocksPerSecond; ++i)
            engines.processNoise (c.blockSize, 0);

        // Silence until the echoes are gone, a second more, then sound from the middle of a block.
        for (int i = 0; i < 300 * blocksPerSecond && ! engines.full.holdsNoSound(); ++i)
            engines.processSilence (c.blockSize, c.signedZero);

        ASSERT_TRUE (engines.full.holdsNoSound()) << "the echoes never died away";

        for (int i = 0; i < blocksPerSecond; ++i)
            engines.processSilence (c.blockSize, c.signedZero);

        const auto taken = engines.fast.silentSamplesTaken;
        EXPECT_GE (taken, (std::int64_t) blocksPerSecond * c.blockSize) << "the silent path never engaged";
        engines.expectTheSameState();

        engines.processNoise (c.blockSize, c.blockSize / 3);

        for (int i = 0; i < blocksPerSecond; ++i)
            engines.processNoise (c.blockSize, 0);

        EXPECT_EQ (engines.fast.silentSamplesTaken, taken + c.blockSize / 3) << "the sound must take the full path at its first sample";
        EXPECT_EQ (engines.full.silentSamplesTaken, 0);
        EXPECT_EQ (engines.differingSamples, 0);
        engines.expectTheSameState();
    }
}

TEST (SilentPath, StaysOffWhileTheLinesHoldAnything)
{
    PingPongEngine engine;
    engine.prepare (48000.0, 2);
    EXPECT_TRUE (engine.holdsNoSound());

    std::vector<float> left (256, 0.0f), right (256, 0.0f);
    float* channels[] { left.data(), right.data() };
    const BlockSettings settings { 1.0f, 0.4f, 0.7f, 0.5f, 0.8f, 2.0f };
    const auto delaySamples = engine.delaySamplesFor (settings.delay);

    engine.process (channels, 2, 256, settings, delaySamples);
    EXPECT_EQ (engine.silentSamplesTaken, 256) << "a prepared engine holds nothing";

    right[200] = 1.0e-30f;   // a click far too small to hear still echoes (a balance of 1 sends only the right in)
    engine.process (channels, 2, 256, settings, delaySamples);
    EXPECT_EQ (engine.silentSamplesTaken, 456);
    EXPECT_FALSE (engine.holdsNoSound());

    right[200] = 0.0f;

    for (int i = 0; i < 100; ++i)
        engine.process (channels, 2, 256, settings, delaySamples);

    EXPECT_EQ (engine.silentSamplesTaken, 456);
}

TEST (SilentStretch, PhaseAndLevelLandWhereEverySampleTakesThem)
{
    const auto stepByStepPhase = [] (float phase, float increment, int count)
    {
        for (int i = 0; i < count; ++i)
            phase = SilentStretch::advancePhase (phase, increment);

        return phase;
    };

    const auto stepByStepLevel = [] (float level, float fall, int count)
    {
        for (int i = 0; i < count; ++i)
            level = fall * level;

        return level;
    };

    // 1.5 grid steps of [0.25, 0.5) is a tie there; 0.5 steps of the same grid too (it rounds to nothing or one).
    const float increments[] { 2.0f / 48000.0f, 5.0f / 44100.0f, 0.1f / 96000.0f, 3.0f * 0x1.0p-26f, 0x1.0p-26f,
                               0x1.8p-10f, 0.3f, 0.0f, 1.0e-20f };
    const float phases[] { 0.0f, 1.0e-7f, 0.2499999f, 0.25f, 0.3f, 0.4999f, 0.7f, 0.99999f, std::nextafter (1.0f, 0.0f) };
    const int counts[] { 0, 1, 2, 3, 5, 255, 256, 4096, 100000 };

    for (const auto increment : increments)
        for (const auto phase : phases)
            for (const auto count : counts)
                ASSERT_EQ (bitsOf (SilentStretch::phaseAfter (phase, increment, count)), bitsOf (stepByStepPhase (phase, increment, count)))
                    << "phase " << phase << " increment " << increment << " count " << count;

    std::mt19937 random (3);
    std::uniform_real_distribution<float> anyPhase (0.0f, 1.0f), anyFrequency (0.0f, 10.0f);

    for (int i = 0; i < 2000; ++i)
    {
        const auto phase = anyPhase (random);
        const auto increment = anyFrequency (random) / 48000.0f;
        ASSERT_EQ (bitsOf (SilentStretch::phaseAfter (phase, increment, 256)), bitsOf (stepByStepPhase (phase, increment, 256)))
            << "phase " << phase << " increment " << increment;
    }

    const auto smallest = std::numeric_limits<float>::min();
    const float falls[] { 1.0f - 0x1.0p-24f, 1.0f - 0x1.0p-23f, 1.0f - 3.0f * 0x1.0p-24f, 0.999f, 1.0f };
    const float levels[] { 0.0f, smallest, std::nextafter (smallest, 1.0f), smallest * 1.5f, 1.0e-30f, 0.3f, 1.0f };

    for (const auto flushToZero : { false, true })
    {
        const DenormalMode mode (flushToZero);

        for (const auto fall : falls)
            for (const auto level : levels)
                for (const auto count : counts)
                    ASSERT_EQ (bitsOf (SilentStretch::levelAfter (level, fall, count)), bitsOf (stepByStepLevel (level, fall, count)))
                        << "level " << level << " fall " << fall << " count " << count << (flushToZero ? " flushing to zero" : "");
    }
}
