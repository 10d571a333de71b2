/*
 * Runs identical seeded noise bursts through a fresh processor for each mode and compares the
 * outputs of modes 1 and 2 with that of mode 0. A separate PreparedProcessor per run keeps echoes
 * and sweep position from carrying over, so a difference can come from the mode alone. The
 * parameter's texts are checked in both directions first.
 */
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

// The Changes choice through the processor: Step is the default, and with nothing moving Smooth
// and Tape give Step's samples bit for bit, also where the delay comes from the tempo and the feel.
// What each does while something moves is the engine's tests' business (ChangeModeEngineTests).

namespace
{
    const char* const modeNames[] { "Step", "Smooth", "Tape" };

    juce::AudioBuffer<float> makeNoiseBursts (int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        buffer.clear();
        juce::Random random (36);

        // Noise fills 700 of every 9000 samples and leaves the rest quiet, so echoes are also
        // compared on their own. The fixed seed gives equal input for equal sizes.
        for (int i = 0; i < numSamples; ++i)
            if (i % 9000 < 700)
                for (int c = 0; c < numChannels; ++c)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);

        return buffer;
    }

    // Comparing bytes tells 0.0f from -0.0f, which == would not. Channel count and length come
    // from a, so b must be at least as large.
    bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int c = 0; c < a.getNumChannels(); ++c)
            if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;

        return true;
    }
}

TEST (ChangeModes, StepIsTheDefaultAndEachModeReadsByName)
{
    PingPongDelayAudioProcessor processor;
    auto& changes = *processor.treeState.getParameter ("changes");
    EXPECT_EQ (changes.getCurrentValueAsText(), "Step");

    for (int mode = 0; mode < 3; ++mode)
    {
        EXPECT_EQ (changes.getText (changes.convertTo0to1 ((float) mode), 100), modeNames[mode]);
        // The name is typed in lower case, so reading it back must ignore case.
        EXPECT_EQ (changes.convertFrom0to1 (changes.getValueForText (juce::String (modeNames[mode]).toLowerCase())), (float) mode);
    }
}

TEST (ChangeModes, WithNothingMovingEveryModeGivesStepsSamplesThroughTheProcessor)
{
    // setUp runs before the first block, so the settings hold still from the first sample.
    struct Setting { const char* what; int numChannels; double sampleRate; std::function<void (PreparedProcessor&)> setUp; };
    const Setting settings[] {
        { "defaults", 2, 48000.0, [] (PreparedProcessor&) {} },
        { "Big & Bouncy at 44.1 kHz", 2, 44100.0, [] (PreparedProcessor& p) { p.set ("delay", 1.0f); p.set ("feedback", 0.9f); p.set ("frequency", 5.0f); p.set ("mix", 0.6f); } },
        { "synced at 140 BPM, dotted", 2, 48000.0, [] (PreparedProcessor& p) { p.playHead.bpm = 140.0; p.set ("sync", 1.0f); p.set ("feel", 1.0f); } },
        { "mono at 96 kHz", 1, 96000.0, [] (PreparedProcessor& p) { p.set ("delay", 0.25f); p.set ("balance", 0.3f); } },
    };

    for (const auto& setting : settings)
    {
        juce::AudioBuffer<float> outputs[3];

        for (int mode = 0; mode < 3; ++mode)
        {
            PreparedProcessor p (setting.sampleRate, setting.numChannels, 256);
            setting.setUp (p);
            p.set ("changes", (float) mode);
            outputs[mode] = makeNoiseBursts (setting.numChannels, 60000);
            p.process (outputs[mode], 256);
        }

        // Three silent outputs would also be equal, so the effect must be heard first.
        EXPECT_GT (outputs[0].getMagnitude (0, outputs[0].getNumSamples()), 0.01f) << setting.what;
        EXPECT_TRUE (sameBits (outputs[1], outputs[0])) << setting.what << ": Smooth";
        EXPECT_TRUE (sameBits (outputs[2], outputs[0])) << setting.what << ": Tape";
    }
}
