#include "BufferChecks.h"
#include "ProcessorHarness.h"
#include "ReferencePingPong.h"

#include <gtest/gtest.h>

#include <iostream>
#include <vector>

TEST (PingPong, RightImpulseReturnsRightThenLeftThenRight)
{
    PreparedProcessor p (48000.0);
    p.set ("mix", 1.0f);
    p.set ("delay", 0.1f);   // 4800 samples
    const int d = 4800;

    auto buffer = makeImpulse (2, 4 * d, { 1 });
    p.process (buffer);

    // Nothing before the first echo: with mix 1 the dry signal is gone.
    EXPECT_EQ (peakIn (buffer, 0, 0, d), 0.0f);
    EXPECT_EQ (peakIn (buffer, 1, 0, d), 0.0f);

    // First pass on the right only, second on the left only, third on the right again.
    EXPECT_EQ (indexOfPeak (buffer, 1, d - 10, d + 10), d);
    EXPECT_EQ (peakIn (buffer, 0, d, 2 * d), 0.0f);
    EXPECT_EQ (indexOfPeak (buffer, 0, 2 * d - 10, 2 * d + 10), 2 * d);
    EXPECT_EQ (indexOfPeak (buffer, 1, 3 * d - 10, 3 * d + 10), 3 * d);

    // Each return is quieter than the one before: the feedback and the tone blend both lose level.
    EXPECT_GT (std::abs (buffer.getSample (1, d)), std::abs (buffer.getSample (0, 2 * d)));
    EXPECT_GT (std::abs (buffer.getSample (0, 2 * d)), std::abs (buffer.getSample (1, 3 * d)));
}

TEST (PingPong, FirstEchoCarriesTheGainOfTheSampleSteps)
{
    // With mix 1 the first returning sample is the dry impulse, blended half and half with the
    // band-passed copy whose first output sample is b0 * input, then multiplied by 6. Until then
    // the wet signal is silent, so the follower stays at 0 and the centre is the LFO's alone.
    PreparedProcessor p (48000.0);
    p.set ("mix", 1.0f);
    p.set ("delay", 0.01f);   // 480 samples
    p.set ("lfo", 0.25f);
    p.set ("frequency", 3.0f);
    const int d = 480;

    auto buffer = makeImpulse (2, d + 1, { 1 }, 0, 0.5f);
    p.process (buffer, d + 1);

    // The sweep: the phase advances by frequency / rate per sample, from 0 at preparation.
    float phase = 0.0f;

    for (int i = 0; i < d; ++i)
        phase += (1.0f / 48000.0f) * 3.0f;

    const auto sine = 0.5f + 0.5f * std::sin (6.2831855f * phase);
    const auto centre = (sine + (0.0f - sine) * 0.25f) * 1100.0f + 200.0f;

    // The band-pass: a bandwidth of a tenth of the centre, unity gain at the centre.
    const auto w0 = (double) centre * 2.0 * juce::MathConstants<double>::pi / 48000.0;
    const auto g = std::tan (w0 / 10.0 * 0.5);
    const auto b0 = (float) (g / (1.0 + g));

    ASSERT_GT (centre, 600.0f) << "a sweep far from its floor, so a wrong span or floor shows";
    EXPECT_FLOAT_EQ (buffer.getSample (1, d), (0.5f + (b0 * 0.5f - 0.5f) * 0.5f) * 6.0f);
}

TEST (PingPong, FeedbackZeroGivesOneEchoPerSideOnItsOwnSide)
{
    PreparedProcessor p;
    p.set ("mix", 1.0f);
    p.set ("feedback", 0.0f);
    p.set ("balance", 0.5f);
    p.set ("delay", 0.05f);   // 2400 samples
    const int d = 2400;

    auto buffer = makeImpulse (2, 3 * d, { 0 });
    p.process (buffer);

    EXPECT_GT (std::abs (buffer.getSample (0, d)), 0.1f);
    EXPECT_EQ (peakIn (buffer, 1, 0, 3 * d), 0.0f);
    EXPECT_LT (peakIn (buffer, 0, 2 * d - 5, 2 * d + 5), 1.0e-4f);
}

TEST (PingPong, BalanceWeightsTheDryInputs)
{
    struct Case { float balance; int silentInputChannel; };

    for (const auto c : { Case { 1.0f, 0 }, Case { 0.0f, 1 } })
    {
        PreparedProcessor p;
        p.set ("balance", c.balance);
        p.set ("mix", 1.0f);
        p.set ("feedback", 0.0f);

        auto buffer = makeImpulse (2, 48000, { c.silentInputChannel });
        p.process (buffer);
        EXPECT_EQ (buffer.getMagnitude (0, buffer.getNumSamples()), 0.0f) << "balance " << c.balance;   // both channels
    }
}

TEST (PingPong, ZeroDelayPassesAudioUntouchedAndFreezesTheToneStage)
{
    PreparedProcessor p;
    p.set ("delay", 0.0f);

    juce::AudioBuffer<float> buffer (2, 1000);
    juce::Random random (7);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

    juce::AudioBuffer<float> original (buffer);
    p.process (buffer);

    expectBuffersEqual (buffer, original, 0.0f);
    EXPECT_EQ (p.processor.delayBuffer.getMagnitude (0, p.processor.delayBufferLength), 0.0f);
    EXPECT_EQ (p.processor.lfoPhase, 0.0f);
    EXPECT_EQ (p.processor.envelopeLevel, 0.0f);
}

TEST (PingPong, BypassLeavesBufferLinesAndToneStateUntouchedButRefreshesTexts)
{
    PreparedProcessor p;
    auto warmUp = makeImpulse (2, 3000, { 0, 1 });
    p.process (warmUp);

    const juce::AudioBuffer<float> linesBefore (p.processor.delayBuffer);
    const auto writeBefore = p.processor.delayWritePosition;
    const auto phaseBefore = p.processor.lfoPhase;
    const auto levelBefore = p.processor.envelopeLevel;
    const auto filterBefore = p.processor.filters[0];

    p.set ("bypass", 1.0f);
    p.set ("balance", 0.25f);
    auto buffer = makeImpulse (2, 2000, { 0, 1 }, 5, 0.3f);
    const juce::AudioBuffer<float> original (buffer);
    p.process (buffer);

    EXPECT_TRUE (p.processor.bypassed.load());
    expectBuffersEqual (buffer, original, 0.0f);
    expectBuffersEqual (p.processor.delayBuffer, linesBefore, 0.0f);
    EXPECT_EQ (p.processor.delayWritePosition, writeBefore);
    EXPECT_EQ (p.processor.lfoPhase, phaseBefore);
    EXPECT_EQ (p.processor.envelopeLevel, levelBefore);
    EXPECT_EQ (p.processor.filters[0].v1, filterBefore.v1);
    EXPECT_EQ (p.processor.filters[0].v2, filterBefore.v2);
    EXPECT_STREQ (p.processor.readValueTexts().balanceText.c_str(), "0.250000");
}

TEST (PingPong, EmptyBlockChangesNothingButTheTempo)
{
    PreparedProcessor p;
    auto warmUp = makeImpulse (2, 24000, { 0, 1 });   // past the first echo at 19,200 samples
    p.process (warmUp);

    const juce::AudioBuffer<float> linesBefore (p.processor.delayBuffer);
    const auto writeBefore = p.processor.delayWritePosition;
    const auto phaseBefore = p.processor.lfoPhase;
    const auto levelBefore = p.processor.envelopeLevel;
    const auto frequencyBefore = p.processor.filterFrequency;
    const auto filtersBefore = p.processor.filters;
    ASSERT_NE (levelBefore, 0.0f) << "the warm-up must leave the follower moving";

    p.playHead.bpm = 140.0;
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    p.processor.processBlock (empty, midi);

    expectBuffersEqual (p.processor.delayBuffer, linesBefore, 0.0f);
    EXPECT_EQ (p.processor.delayWritePosition, writeBefore);
    EXPECT_EQ (p.processor.lfoPhase, phaseBefore);
    EXPECT_EQ (p.processor.envelopeLevel, levelBefore);
    EXPECT_EQ (p.processor.filterFrequency, frequencyBefore);

    for (size_t i = 0; i < filtersBefore.size(); ++i)
    {
        EXPECT_EQ (p.processor.filters[i].v1, filtersBefore[i].v1);
        EXPECT_EQ (p.processor.filters[i].v2, filtersBefore[i].v2);
    }

    EXPECT_STREQ (p.processor.readValueTexts().bpmText.c_str(), "140");
}

TEST (PingPong, PrepareClearsEchoesAndRestartsButKeepsTheFollower)
{
    PreparedProcessor p;
    auto buffer = makeImpulse (2, 30000, { 0, 1 });
    p.process (buffer);
    const auto level = p.processor.envelopeLevel;
    ASSERT_GT (level, 0.0f);

    p.prepare (96000.0, 128);
    EXPECT_EQ (p.processor.delayBufferLength, 480001);
    EXPECT_EQ (p.processor.delayWritePosition, 0);
    EXPECT_EQ (p.processor.lfoPhase, 0.0f);
    EXPECT_EQ (p.processor.envelopeLevel, level);
    EXPECT_EQ (p.processor.delayBuffer.getMagnitude (0, p.processor.delayBufferLength), 0.0f);
}

TEST (PingPong, LineLengthIsFiveSecondsAndOneSample)
{
    for (const auto& [rate, length] : { std::pair { 44100.0, 220501 }, std::pair { 48000.0, 240001 }, std::pair { 8000.0, 40001 } })
    {
        PreparedProcessor p (rate);
        EXPECT_EQ (p.processor.delayBufferLength, length);
        EXPECT_EQ (p.processor.delayBuffer.getNumSamples(), length);
        EXPECT_EQ (p.processor.inverseSampleRate, 1.0f / (float) rate);
    }
}

//==============================================================================
// The engine against the recipe written out plainly, including fractional delays whose
// interpolation wraps from the line's last slot to its first, and the mono line. The recipe gets
// the values the host asked for, not what the parameters read back, so a parameter that stores
// a value wrongly shows here too. A case with several settings moves to the next at every block,
// as a host's automation does: a change must be heard from the block that brings it.
enum class RecipeSignal { noiseBursts, impulses, sines };

struct RecipeCase
{
    double sampleRate;
    int numChannels;
    std::vector<ReferencePingPong::Settings> settingsPerBlock;   // used in turn, one block each
    int numSamples;
    int blockSize;
    RecipeSignal signal = RecipeSignal::noiseBursts;
};

static float recipeInput (RecipeSignal signal, int channel, int i, double sampleRate, juce::Random& random)
{
    switch (signal)
    {
        case RecipeSignal::impulses:   return i % 7919 == channel * 3000 ? 0.8f : 0.0f;
        case RecipeSignal::sines:      return (float) ((channel == 0 ? 0.3 : 0.2) * std::sin (2.0 * juce::MathConstants<double>::pi
                                                                                               * (channel == 0 ? 440.0 : 1250.0) * i / sampleRate));
        case RecipeSignal::noiseBursts: break;
    }

    return i % 3000 < 200 ? random.nextFloat() - 0.5f : 0.0f;
}

class MatchesRecipe  : public testing::TestWithParam<RecipeCase> {};

TEST_P (MatchesRecipe, SampleForSample)
{
    const auto c = GetParam();
    PreparedProcessor p (c.sampleRate, c.numChannels);

    juce::AudioBuffer<float> input (c.numChannels, c.numSamples);
    juce::Random random (42);

    for (int ch = 0; ch < c.numChannels; ++ch)
        for (int i = 0; i < c.numSamples; ++i)
            input.setSample (ch, i, recipeInput (c.signal, ch, i, c.sampleRate, random));

    auto actual = input;
    auto expected = input;
    ReferencePingPong reference;
    reference.prepare (c.sampleRate, c.numChannels);
    juce::MidiBuffer midi;

    for (int start = 0, block = 0; start < c.numSamples; start += c.blockSize, ++block)
    {
        const auto& settings = c.settingsPerBlock[(size_t) block % c.settingsPerBlock.size()];
        p.set ("balance", settings.balance);
        p.set ("delay", settings.delay);
        p.set ("feedback", settings.feedback);
        p.set ("lfo", settings.lfo);
        p.set ("frequency", settings.frequency);
        p.set ("mix", settings.mix);
        p.set ("sync", settings.sync ? 1.0f : 0.0f);
        p.playHead.bpm = settings.bpm;

        const auto length = juce::jmin (c.blockSize, c.numSamples - start);
        juce::AudioBuffer<float> actualBlock (actual.getArrayOfWritePointers(), c.numChannels, start, length);
        juce::AudioBuffer<float> expectedBlock (expected.getArrayOfWritePointers(), c.numChannels, start, length);
        p.processor.processBlock (actualBlock, midi);
        reference.process (expectedBlock, settings);
    }

    float largest = 0.0f;

    for (int ch = 0; ch < c.numChannels; ++ch)
        for (int i = 0; i < c.numSamples; ++i)
            largest = std::max (largest, std::abs (actual.getSample (ch, i) - expected.getSample (ch, i)));

    EXPECT_LE (largest, 1.0e-5f);
    std::cout << "    largest difference " << largest << ", peak " << expected.getMagnitude (0, c.numSamples) << "\n";
}

INSTANTIATE_TEST_SUITE_P (Engine, MatchesRecipe, testing::Values (
    RecipeCase { 1000.0,  2, { { 0.3f, 0.1005f, 0.8f, 0.3f, 3.0f, 0.7f } }, 14000, 97 },          // fractional delay, line of 5001 wraps twice
    RecipeCase { 44100.0, 2, { { 0.6f, 0.0123f, 0.7f, 0.8f, 2.0f, 0.5f } }, 30000, 256 },
    RecipeCase { 48000.0, 1, { { 1.0f, 0.0131f, 0.6f, 0.5f, 1.0f, 0.6f } }, 30000, 64 },          // mono line feeding itself
    RecipeCase { 96000.0, 2, { { 1.0f, 0.1f, 0.9f, 1.0f, 5.0f, 1.0f, true, 180.0 } }, 40000, 512 }, // synced: echoes every 1/16
    RecipeCase { 44100.0, 2, { { 0.5f, 0.3f, 0.8f, 0.8f, 2.0f, 0.5f, true, 140.0 } }, 60000, 256, RecipeSignal::impulses },
    RecipeCase { 48000.0, 2, { { 1.0f, 0.4f, 0.7f, 0.8f, 2.0f, 0.5f } }, 60000, 256, RecipeSignal::impulses },   // the defaults
    RecipeCase { 48000.0, 2, { { 0.7f, 0.25f, 0.6f, 0.2f, 4.5f, 0.6f } }, 40000, 128, RecipeSignal::sines },
    RecipeCase { 96000.0, 1, { { 1.0f, 0.05f, 0.8f, 0.5f, 3.0f, 0.9f } }, 40000, 1024, RecipeSignal::sines },
    RecipeCase { 1000.0,  2, { { 0.5f, 0.45f, 0.7f, 0.6f, 4.0f, 0.8f } }, 14000, 97 },            // sweeps past Nyquist: runs fall back
    RecipeCase { 44100.0, 2, { { 0.2f, 1.3f, 0.85f, 0.4f, 0.5f, 0.9f } }, 70000, 100 },           // blocks that split runs
    RecipeCase { 8000.0,  1, { { 1.0f, 0.9f, 0.9f, 0.9f, 5.0f, 1.0f } }, 30000, 333 },            // mono, centre near Nyquist
    RecipeCase { 48000.0, 1, { { 1.0f, 0.0021f, 0.8f, 0.4f, 2.5f, 0.7f } }, 30000, 211 },         // mono, 100.8 samples: sample by sample

    // Automation: every setting changes at every block.
    RecipeCase { 48000.0, 2, { { 0.3f, 0.1f, 0.8f, 0.2f, 1.0f, 0.9f }, { 0.8f, 0.1f, 0.4f, 0.9f, 4.0f, 0.3f },
                               { 0.5f, 0.1f, 0.0f, 0.5f, 0.0f, 1.0f } }, 40000, 256, RecipeSignal::noiseBursts },
    // The delay moves back and forth across the length where the run path takes over (130 samples).
    RecipeCase { 48000.0, 2, { { 0.5f, 0.0015f, 0.8f, 0.6f, 2.0f, 0.7f }, { 0.5f, 0.0041f, 0.8f, 0.6f, 2.0f, 0.7f },
                               { 0.5f, 0.0027f, 0.8f, 0.6f, 2.0f, 0.7f } }, 30000, 192, RecipeSignal::sines },
    RecipeCase { 44100.0, 1, { { 1.0f, 0.0029f, 0.7f, 0.3f, 3.0f, 0.8f }, { 1.0f, 0.0031f, 0.7f, 0.3f, 3.0f, 0.8f } }, 30000, 300 },
    // Synced, with the tempo and the division changing from block to block.
    RecipeCase { 48000.0, 2, { { 0.5f, 0.4f, 0.8f, 0.7f, 2.0f, 0.8f, true, 120.0 }, { 0.5f, 0.4f, 0.8f, 0.7f, 2.0f, 0.8f, true, 97.0 },
                               { 0.5f, 0.2f, 0.8f, 0.7f, 2.0f, 0.8f, true, 97.0 }, { 0.5f, 0.2f, 0.8f, 0.7f, 2.0f, 0.8f, false, 97.0 } },
                 96000, 512, RecipeSignal::impulses }
));
