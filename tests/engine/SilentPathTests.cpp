// Silence after the echoes have died away takes a path of its own. It has to leave the LFO, the
// follower and everything else exactly where running every sample leaves them, since the first
// sound after it is filtered with them, and it has to hand back at the first sound.

#include "../support/DenormalMode.h"
#include "PingPongEngine.h"
#include "SilentStretch.h"
#include "SyncDivisions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace
{
    using SilentStretch::bitsOf;

    /** What one block is processed with: its settings, the delay they give, how many channels
        process() is handed and how many samples. */
    struct Block
    {
        BlockSettings settings;
        float delaySeconds;
        int numChannels, size;
    };

    enum class SoundOn { both, leftOnly, rightOnly };

    /** The same input block by block into an engine that may take the silent path and one held to
        the full path, every output sample compared bit for bit. */
    class EnginePair
    {
    public:
        EnginePair (double rateToUse, int numLines) : rate (rateToUse)
        {
            for (auto* engine : { &fast, &full })
                engine->prepare (rate, numLines);

            full.alwaysRunFullPath = true;
        }

        /** Noise from offset on, on the channels soundOn names, zeros elsewhere. */
        void processNoise (const Block& block, int offset, SoundOn soundOn = SoundOn::both)
        {
            std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
            auto channels = zeros (block, 0.0f);

            const auto carriesSound = [soundOn] (size_t c)
            {
                return soundOn == SoundOn::both || soundOn == (c == 0 ? SoundOn::leftOnly : SoundOn::rightOnly);
            };

            for (size_t c = 0; c < channels.size(); ++c)
                if (carriesSound (c))
                    for (int i = offset; i < block.size; ++i)
                        channels[c][(size_t) i] = noise (random);

            process (block, std::move (channels));
        }

        void processSilence (const Block& block, float signedZero = 0.0f)
        {
            process (block, zeros (block, signedZero));
        }

        /** Silence, block by block as nextBlock gives them, until the full path's echoes have died
            away (at most five minutes). */
        template <typename NextBlock>
        void processSilenceUntilTheEchoesDie (NextBlock&& nextBlock, float signedZero = 0.0f)
        {
            for (auto samples = 0.0; samples < 300.0 * rate && ! full.holdsNoSound();)
            {
                const auto block = nextBlock();
                processSilence (block, signedZero);
                samples += block.size;
            }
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
                EXPECT_TRUE (sameBitsOrBothZero (fast.filters[i].v1, full.filters[i].v1)) << "filter " << i;
                EXPECT_TRUE (sameBitsOrBothZero (fast.filters[i].v2, full.filters[i].v2)) << "filter " << i;
            }

            for (int line = 0; line < fast.getNumLines(); ++line)
            {
                const auto* fastLine = fast.getLines()[line];
                const auto* fullLine = full.getLines()[line];
                auto differingSlots = 0;

                for (int i = 0; i < fast.delayBufferLength; ++i)
                    differingSlots += sameBitsOrBothZero (fastLine[i], fullLine[i]) ? 0 : 1;

                EXPECT_EQ (differingSlots, 0) << "line " << line;
            }
        }

        PingPongEngine fast, full;
        int differingSamples = 0;
        float loudestFullOutput = 0.0f;   // since a test last set it to zero

    private:
        // A zero in a line or a filter's state may carry either sign. The full path leaves -0.0
        // where a product with a negative coefficient meets a zero sample (b2 * 0 - a2 * 0 is
        // -0.0 in every silent sample), while the silent path, which writes nothing, keeps the
        // zero that was there. The sign never reaches an output or a value that is not zero: the
        // interpolation of two zeros of any signs gives +0.0, and the filter snaps an output that
        // small to +0.0. So a zero matches a zero, and everything else matches only bit for bit.
        static bool sameBitsOrBothZero (float a, float b)
        {
            return bitsOf (a) == bitsOf (b) || (a == 0.0f && b == 0.0f);
        }

        static std::vector<std::vector<float>> zeros (const Block& block, float signedZero)
        {
            return std::vector<std::vector<float>> ((size_t) block.numChannels, std::vector<float> ((size_t) block.size, signedZero));
        }

        void process (const Block& block, std::vector<std::vector<float>> channels)
        {
            auto copy = channels;
            std::vector<float*> fastChannels, fullChannels;

            for (size_t c = 0; c < channels.size(); ++c)
            {
                fastChannels.push_back (channels[c].data());
                fullChannels.push_back (copy[c].data());
            }

            const auto delaySamples = fast.delaySamplesFor (block.delaySeconds);
            fast.process (fastChannels.data(), block.numChannels, block.size, block.settings, delaySamples);
            full.process (fullChannels.data(), block.numChannels, block.size, block.settings, delaySamples);

            for (size_t c = 0; c < channels.size(); ++c)
            {
                for (size_t i = 0; i < channels[c].size(); ++i)
                {
                    differingSamples += bitsOf (channels[c][i]) != bitsOf (copy[c][i]) ? 1 : 0;
                    loudestFullOutput = std::max (loudestFullOutput, std::abs (copy[c][i]));
                }
            }
        }

        double rate;
        std::mt19937 random { 11 };
    };

    /** Which of the settings change from block to block. */
    enum class Moving { nothing, delay, syncedDelay, mix, feedback, balance, lfo, frequency, everything };

    struct Scenario
    {
        const char* name;
        double rate;
        int lines, channelsUsed, blockSize;
        BlockSettings settings;
        Moving moving;
        SoundOn resumeOn;
        bool flushToZero;
        float signedZero;   // the silent input's zeros
    };

    void PrintTo (const Scenario& scenario, std::ostream* out)  { *out << scenario.name; }

    float stepThrough (std::initializer_list<float> values, int index)
    {
        return values.begin()[(size_t) index % values.size()];
    }

    /** The delay a synced "delay" value gives at a tempo: its note division's length. */
    float syncedDelaySeconds (float delayParameter, float beatsPerMinute)
    {
        const auto wholeNote = 240.0f / beatsPerMinute;
        return wholeNote * syncDivisions[findSyncDivision (delayParameter, wholeNote)].timeFactor;
    }

    /** The scenario's block number index: its settings, with each that moves one step further
        through its list, the lists of different lengths so that with everything moving the
        combinations keep changing. */
    Block blockFor (const Scenario& scenario, int index)
    {
        const auto moves = [&scenario] (Moving m) { return scenario.moving == m || scenario.moving == Moving::everything; };
        auto s = scenario.settings;
        auto delaySeconds = s.delay;

        // 2.1 ms is shorter than two runs at 48 kHz and below: those blocks go sample by sample.
        if (moves (Moving::delay))
            delaySeconds = s.delay = stepThrough ({ 0.05f, 0.4f, 0.0021f, 1.3f, 2.0f }, index);

        // Tempo changes under sync; x8 at 300 BPM (6.4 s) outgrows the line and stops at its end.
        if (moves (Moving::syncedDelay))
        {
            s.delay = stepThrough ({ 0.4f, 2.0f, 0.1f, 1.0f }, index);
            delaySeconds = syncedDelaySeconds (s.delay, stepThrough ({ 120.0f, 87.5f, 300.0f, 33.0f, 200.0f }, index));
        }

        if (moves (Moving::mix))        s.mix = stepThrough ({ 0.5f, 0.0f, 1.0f, 0.25f }, index);
        if (moves (Moving::feedback))   s.feedback = stepThrough ({ 0.3f, 0.9f, 0.0f, 0.6f, 0.45f }, index);
        if (moves (Moving::balance))    s.balance = stepThrough ({ 1.0f, 0.0f, 0.5f, 0.2f, 0.8f, 0.35f }, index);
        if (moves (Moving::lfo))        s.lfo = stepThrough ({ 0.8f, 0.0f, 1.0f }, index);
        if (moves (Moving::frequency))  s.frequency = stepThrough ({ 2.0f, 0.0f, 10.0f, 0.01f, 0.0f, 7.3f, 0.5f }, index);

        return { s, delaySeconds, scenario.channelsUsed, scenario.blockSize };
    }

    const BlockSettings wide { 1.0f, 0.05f, 0.3f, 0.5f, 0.8f, 2.0f };
    const BlockSettings bright { 0.3f, 0.2f, 0.5f, 0.7f, 0.9f, 5.0f };
    const BlockSettings slow { 0.7f, 0.1f, 0.4f, 0.6f, 0.5f, 0.3f };
    const BlockSettings shortDelay { 1.0f, 0.001f, 0.3f, 0.5f, 0.8f, 2.0f };   // the sample-by-sample path
    const BlockSettings standingLfo { 0.5f, 0.3f, 0.5f, 0.5f, 0.2f, 0.0f };

    // The 44.1 to 96 kHz rates' follower falls by one float step a sample (counted down in one
    // go); at 8 kHz its coefficient is another, and it goes sample by sample; at 192 kHz it rounds
    // to one and the follower stands still.
    const Scenario scenarios[] {
        { "Stereo48kFlushingToZero",    48000.0, 2, 2, 256, wide, Moving::nothing, SoundOn::both, true, 0.0f },
        { "Stereo48kKeepingDenormals",  48000.0, 2, 2, 256, wide, Moving::nothing, SoundOn::both, false, -0.0f },
        { "Stereo44k",                  44100.0, 2, 2, 512, bright, Moving::nothing, SoundOn::both, true, -0.0f },
        { "Stereo8k",                    8000.0, 2, 2, 64, slow, Moving::nothing, SoundOn::both, true, 0.0f },
        { "Stereo48kSampleBySample",    48000.0, 2, 2, 256, shortDelay, Moving::nothing, SoundOn::both, true, 0.0f },
        { "Stereo96k",                  96000.0, 2, 2, 256, wide, Moving::nothing, SoundOn::both, true, 0.0f },
        { "Stereo192kKeepingDenormals", 192000.0, 2, 2, 512, bright, Moving::nothing, SoundOn::both, false, -0.0f },
        { "Stereo48kStandingLfo",       48000.0, 2, 2, 256, standingLfo, Moving::nothing, SoundOn::both, true, 0.0f },
        { "Mono48k",                    48000.0, 1, 1, 100, wide, Moving::nothing, SoundOn::both, true, 0.0f },
        { "Mono44k",                    44100.0, 1, 1, 441, bright, Moving::nothing, SoundOn::both, false, -0.0f },
        { "Mono96kEverythingMoving",    96000.0, 1, 1, 256, slow, Moving::everything, SoundOn::both, true, 0.0f },
        { "DelayMoving",                48000.0, 2, 2, 256, wide, Moving::delay, SoundOn::both, true, 0.0f },
        { "SyncedDelayAndTempoMoving",  48000.0, 2, 2, 256, wide, Moving::syncedDelay, SoundOn::both, true, 0.0f },
        { "MixMoving",                  48000.0, 2, 2, 256, wide, Moving::mix, SoundOn::both, false, 0.0f },
        { "FeedbackMoving",             44100.0, 2, 2, 512, bright, Moving::feedback, SoundOn::both, true, 0.0f },
        { "BalanceMoving",              48000.0, 2, 2, 256, wide, Moving::balance, SoundOn::both, true, -0.0f },
        { "LfoMoving",                   8000.0, 2, 2, 64, slow, Moving::lfo, SoundOn::both, true, 0.0f },
        { "FrequencyMoving",            48000.0, 2, 2, 128, wide, Moving::frequency, SoundOn::both, true, 0.0f },
        { "Stereo96kEverythingMoving",  96000.0, 2, 2, 256, wide, Moving::everything, SoundOn::both, true, 0.0f },
        { "Stereo192kEverythingMoving", 192000.0, 2, 2, 1024, slow, Moving::everything, SoundOn::both, false, 0.0f },
        { "ResumingOnTheLeftOnly",      48000.0, 2, 2, 256, slow, Moving::nothing, SoundOn::leftOnly, true, 0.0f },
        { "ResumingOnTheRightOnly",     96000.0, 2, 2, 256, slow, Moving::everything, SoundOn::rightOnly, true, 0.0f },
        { "OneChannelOfAStereoEngine",  48000.0, 2, 1, 256, wide, Moving::nothing, SoundOn::both, true, 0.0f },
        { "OneChannelOfAStereoEngine96kEverythingMoving", 96000.0, 2, 1, 256, bright, Moving::everything, SoundOn::both, false, -0.0f },
    };

    class SilentPathScenarios  : public testing::TestWithParam<Scenario> {};
}

TEST_P (SilentPathScenarios, GivesTheFullPathsOutputBitForBitAndHandsBackAtTheFirstSound)
{
    const auto& s = GetParam();
    const DenormalMode mode (s.flushToZero);
    EnginePair engines (s.rate, s.lines);
    auto index = 0;
    const auto nextBlock = [&] { return blockFor (s, index++); };
    const auto blocksPerSecond = (int) s.rate / s.blockSize;

    for (int i = 0; i < blocksPerSecond; ++i)
        engines.processNoise (nextBlock(), 0);

    // Silence until the echoes are gone, a second more, then sound from the middle of a block.
    engines.loudestFullOutput = 0.0f;
    engines.processSilenceUntilTheEchoesDie (nextBlock, s.signedZero);
    ASSERT_TRUE (engines.full.holdsNoSound()) << "the echoes never died away";
    EXPECT_GT (engines.loudestFullOutput, 0.0f) << "there were no echoes to keep";

    for (int i = 0; i < blocksPerSecond; ++i)
        engines.processSilence (nextBlock(), s.signedZero);

    const auto taken = engines.fast.silentSamplesTaken;
    EXPECT_GE (taken, (std::int64_t) blocksPerSecond * s.blockSize) << "the silent path never engaged";
    engines.expectTheSameState();

    engines.processNoise (nextBlock(), s.blockSize / 3, s.resumeOn);

    for (int i = 0; i < blocksPerSecond; ++i)
        engines.processNoise (nextBlock(), 0, s.resumeOn);

    EXPECT_EQ (engines.fast.silentSamplesTaken, taken + s.blockSize / 3) << "the sound must take the full path at its first sample";
    EXPECT_EQ (engines.full.silentSamplesTaken, 0);
    EXPECT_EQ (engines.differingSamples, 0);
    engines.expectTheSameState();
}

INSTANTIATE_TEST_SUITE_P (RatesSettingsAndChannels, SilentPathScenarios, testing::ValuesIn (scenarios),
                          [] (const testing::TestParamInfo<Scenario>& info) { return std::string (info.param.name); });

TEST (SilentPath, StaysOffWhileALineThatBlocksLeaveOutHoldsEchoes)
{
    // process() may be handed fewer channels than the engine has lines; the line left out is
    // neither read nor written. Here the left input crosses into the right line at a mix of 0,
    // which leaves the right filter at rest, then blocks of the left channel alone run for longer
    // than a line while the left line and filter fall silent. The right line's echoes are still
    // there: a mix of 1 on both channels and the longest delay the line holds (a synced delay at
    // a fast tempo) read every slot of it before the write position comes round again.
    const auto blockSize = 512;
    EnginePair engines (48000.0, 2);
    const BlockSettings unheard { 0.5f, 0.4f, 0.7f, 0.0f, 0.8f, 2.0f };
    const Block stereo { unheard, unheard.delay, 2, blockSize };
    const Block leftAlone { unheard, unheard.delay, 1, blockSize };
    auto heard = stereo;
    heard.settings.mix = 1.0f;
    heard.delaySeconds = PingPongEngine::lineSeconds;

    const auto blocksPerSecond = 48000 / blockSize;
    const auto blocksPerLine = engines.fast.delayBufferLength / blockSize + 1;

    for (int i = 0; i < blocksPerSecond; ++i)
        engines.processNoise (stereo, 0, SoundOn::leftOnly);

    for (int i = 0; i < blocksPerLine + blocksPerSecond; ++i)
        engines.processSilence (leftAlone);

    engines.loudestFullOutput = 0.0f;

    for (int i = 0; i < blocksPerLine; ++i)
        engines.processSilence (heard);

    EXPECT_GT (engines.loudestFullOutput, 0.1f) << "the right line held no echoes to lose";
    EXPECT_EQ (engines.differingSamples, 0);
    engines.expectTheSameState();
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
