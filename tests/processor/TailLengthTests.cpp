#include "FactoryPresets.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <string>

// The tail now lasts to exact silence (the test below): at least as long as sixty decibels of echoes.
TEST (TailLength, CoversSixtyDecibelsOfEchoes)
{
    struct Case { float delay, feedback, mix; bool sync; double expected; };
    const Case cases[] = {
        { 0.4f, 0.7f, 0.5f, false, 0.4 * (1.0 + 20.0) },   // 0.7^20 < 0.001 <= 0.7^19
        { 0.4f, 0.0f, 0.5f, false, 0.4 },                  // a single echo: one delay time
        { 2.0f, 0.9f, 0.5f, false, 2.0 * (1.0 + 66.0) },
        { 0.0f, 0.7f, 0.5f, false, 0.0 },                  // no delay, no echoes
        { 0.4f, 0.5f, 0.5f, true,  0.5 * (1.0 + 10.0) },   // synced "1/4" at 120 BPM
        { 0.4f, 0.7f, 0.0f, false, 0.0 },                  // no wet signal, no echoes
        { 0.4f, 0.7f, 0.001f, false, 0.4 * (1.0 + 20.0) },
    };

    for (const auto& c : cases)
    {
        PreparedProcessor p;
        p.set ("delay", c.delay);
        p.set ("feedback", c.feedback);
        p.set ("mix", c.mix);
        p.set ("sync", c.sync ? 1.0f : 0.0f);
        if (c.expected == 0.0)
            EXPECT_EQ (p.processor.getTailLengthSeconds(), 0.0) << c.delay << " " << c.mix;
        else
            EXPECT_GE (p.processor.getTailLengthSeconds(), c.expected - 1.0e-5) << c.delay << " " << c.feedback;
    }
}

// A host that stops processing once the reported tail has passed must not cut off anything the
// plug-in would still play: after two seconds of full-scale noise, every factory preset's output
// reaches exact silence (denormals flushed, as the audio thread runs) within the reported tail.
// The figures go into the test's properties (--gtest_output=xml).
TEST (TailLength, LastsUntilEveryFactoryPresetsEchoesReachExactSilence)
{
    for (const auto& preset : factoryPresets)
    {
        PreparedProcessor p;
        const auto knobs = knobValuesOf (preset);
        const char* ids[] { "balance", "delay", "feedback", "lfo", "frequency", "mix" };

        for (size_t i = 0; i < knobs.size(); ++i)
            p.set (ids[i], knobs[i]);

        constexpr int blockSize = 256;
        juce::AudioBuffer<float> block (2, blockSize);
        juce::Random random (5);
        juce::MidiBuffer midi;

        for (int i = 0; i < 2 * 48000 / blockSize; ++i)
        {
            for (int c = 0; c < 2; ++c)
                for (int j = 0; j < blockSize; ++j)
                    block.setSample (c, j, random.nextFloat() * 2.0f - 1.0f);

            p.processor.processBlock (block, midi);
        }

        std::int64_t samplesOfSilence = 0, lastSound = -1;

        for (; samplesOfSilence < 600 * 48000 && ! p.processor.engine.holdsNoSound(); samplesOfSilence += blockSize)
        {
            block.clear();
            p.processor.processBlock (block, midi);

            for (int c = 0; c < 2; ++c)
                for (int j = 0; j < blockSize; ++j)
                    if (block.getSample (c, j) != 0.0f)
                        lastSound = samplesOfSilence + j;
        }

        ASSERT_TRUE (p.processor.engine.holdsNoSound()) << preset.name << ": the echoes never died away";

        const auto heardSeconds = (double) (lastSound + 1) / 48000.0;
        const auto silentPathSeconds = (double) samplesOfSilence / 48000.0;
        RecordProperty (std::string (preset.name) + " last sound (s)", juce::String (heardSeconds, 2).toStdString());
        RecordProperty (std::string (preset.name) + " silent path from (s)", juce::String (silentPathSeconds, 2).toStdString());
        EXPECT_GE (p.processor.getTailLengthSeconds(), heardSeconds) << preset.name;
    }
}
