// Renders a table of settings and compares the output bit for bit with files recorded earlier.
// The recipe comparison allows 1e-5, so it cannot see a change of one bit in one sample; these
// files can, which is what a change of the code's structure must not bring.
//
// To record the files again after a deliberate change of the sound (and only then):
//   TREVASK_RECORD_GOLDEN=1 build/tests/TrevaskTests --gtest_filter='GoldenRender*'

#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace
{
    // The name picks both the recorded file and the test name, so it must stay unique even after
    // hyphens become underscores. A parameter that settings leaves out keeps the value a new
    // PreparedProcessor gives it.
    struct GoldenCase
    {
        const char* name;
        double sampleRate;
        int numChannels;
        int blockSize;
        double bpm;
        std::vector<std::pair<const char*, float>> settings;
    };

    // The delay decides which path a row covers: 0.002 s at 48 kHz is 96 samples, handled sample
    // by sample, while 0.1 s is 4800, long enough for runs, which blocks of 37 then cut short.
    const GoldenCase goldenCases[]
    {
        { "defaults-48k",            48000.0, 2, 512, 120.0, {} },
        { "sync-90bpm",              48000.0, 2, 512, 90.0,  { { "sync", 1.0f } } },
        { "sync-140bpm",             48000.0, 2, 512, 140.0, { { "sync", 1.0f }, { "delay", 0.2f } } },
        { "sync-180bpm",             48000.0, 2, 512, 180.0, { { "sync", 1.0f }, { "delay", 0.1f }, { "feedback", 0.9f } } },
        { "mono-48k",                48000.0, 1, 512, 120.0, { { "delay", 0.15f } } },
        { "sample-by-sample",        48000.0, 2, 512, 120.0, { { "delay", 0.002f }, { "feedback", 0.8f } } },
        { "blocks-split-runs",       48000.0, 2, 37,  120.0, { { "delay", 0.1f }, { "balance", 0.5f } } },
        { "defaults-44k1",           44100.0, 2, 256, 120.0, { { "delay", 0.25f } } },
        { "defaults-96k",            96000.0, 2, 1024, 120.0, { { "delay", 0.3f }, { "lfo", 0.2f }, { "frequency", 5.0f } } },
    };

    /** Noise bursts and clicks on both sides, the same on every platform. */
    juce::AudioBuffer<float> goldenInput (int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        buffer.clear();
        // The fixed seed makes the noise repeatable. Another seed, or another order of draws,
        // changes the input and so invalidates the recorded files.
        juce::Random random (1234);

        // Channels take turns drawing numbers, so the mono input is not the left side of the
        // stereo one. Bursts fill the first 600 of every 9000 samples, within 0.5 on the left and
        // 0.3 on the right.
        for (int i = 0; i < numSamples; ++i)
            for (int c = 0; c < numChannels; ++c)
                if (i % 9000 < 600)
                    buffer.setSample (c, i, (random.nextFloat() - 0.5f) * (c == 0 ? 1.0f : 0.6f));

        // The clicks land at 4500 and 4600, in the silence between two bursts. The buffer must be
        // longer than that; the shortest here has 26460 samples.
        for (int c = 0; c < numChannels; ++c)
            buffer.setSample (c, 4500 + 100 * c, 0.9f);

        return buffer;
    }

    juce::AudioBuffer<float> render (const GoldenCase& c)
    {
        PreparedProcessor p (c.sampleRate, c.numChannels, c.blockSize);
        p.playHead.bpm = c.bpm;

        for (const auto& [id, value] : c.settings)
            p.set (id, value);

        // 0.6 s is 28800 samples at 48 kHz, enough for the default delay of 19200 samples to
        // return once.
        auto buffer = goldenInput (c.numChannels, (int) (c.sampleRate * 0.6));
        p.process (buffer, c.blockSize);
        return buffer;
    }

    juce::File goldenFile (const GoldenCase& c)
    {
        return juce::File (TREVASK_SOURCE_DIR).getChildFile ("tests/golden").getChildFile (juce::String (c.name) + ".f32");
    }

    /** Channels one after another, as little-endian 32-bit floats. */
    juce::MemoryBlock toBytes (const juce::AudioBuffer<float>& buffer)
    {
        // There is no header, so rate and channel count are known only from the case. Stereo at 48
        // kHz takes 2 * 28800 * 4 = 230400 bytes.
        juce::MemoryOutputStream out;

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                out.writeFloat (buffer.getSample (ch, i));

        return out.getMemoryBlock();
    }
}

class GoldenRender  : public ::testing::TestWithParam<GoldenCase> {};

TEST_P (GoldenRender, MatchesTheRecordedOutputBitForBit)
{
    const auto& c = GetParam();
    const auto bytes = toBytes (render (c));
    const auto file = goldenFile (c);

    // Being set is enough: even an empty value or 0 starts recording, and then nothing is
    // compared.
    if (std::getenv ("TREVASK_RECORD_GOLDEN") != nullptr)
    {
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return;
    }

    juce::MemoryBlock expected;
    ASSERT_TRUE (file.loadFileAsData (expected)) << file.getFullPathName();
    // The loop below reads both blocks up to one shared count, so unequal sizes have to stop the
    // test here.
    ASSERT_EQ (expected.getSize(), bytes.getSize());

    const auto numFloats = bytes.getSize() / sizeof (float);
    const auto* actual = static_cast<const char*> (bytes.getData());
    const auto* recorded = static_cast<const char*> (expected.getData());

    for (size_t i = 0; i < numFloats; ++i)
    {
        // Comparing bytes instead of floats tells 0.0 from -0.0 and lets a NaN match itself.
        if (std::memcmp (actual + i * sizeof (float), recorded + i * sizeof (float), sizeof (float)) != 0)
        {
            float a, r;
            std::memcpy (&a, actual + i * sizeof (float), sizeof (float));
            std::memcpy (&r, recorded + i * sizeof (float), sizeof (float));
            // Channels are stored one after another, so with 28800 samples each, index 30000 is
            // channel 1, sample 1200.
            const auto perChannel = numFloats / (size_t) c.numChannels;
            FAIL() << "first difference at channel " << i / perChannel << ", sample " << i % perChannel
                   << ": " << a << " instead of " << r;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Settings, GoldenRender, ::testing::ValuesIn (goldenCases),
                          [] (const ::testing::TestParamInfo<GoldenCase>& caseInfo)
                          {
                              // GoogleTest does not accept hyphens in test names, so sync-90bpm
                              // runs as sync_90bpm while its file keeps the hyphen.
                              return juce::String (caseInfo.param.name).replaceCharacter ('-', '_').toStdString();
                          });
