// The engine on its own, with no framework: what reaches the host's channels and when.

#include "InstructionSetsToCheck.h"
#include "PingPongEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;

    // Owns one zeroed buffer per channel and a table of pointers into them, the shape process()
    // takes. The pointers stay right only while no buffer is resized. A copy would still point at
    // the original's buffers, so pass it by reference.
    struct Channels
    {
        Channels (int numChannels, int numSamples) : data ((size_t) numChannels, std::vector<float> ((size_t) numSamples, 0.0f))
        {
            for (auto& channel : data)
                pointers.push_back (channel.data());
        }

        // Index of the loudest sample in [from, to), counted from the channel's start, not from
        // "from". Among equally loud samples the first wins. The range must not be empty when
        // peak() reads the result.
        int peakIndex (int channel, int from, int to) const
        {
            const auto& c = data[(size_t) channel];
            return (int) (std::max_element (c.begin() + from, c.begin() + to,
                                            [] (float a, float b) { return std::abs (a) < std::abs (b); }) - c.begin());
        }

        float peak (int channel, int from, int to) const  { return std::abs (data[(size_t) channel][(size_t) peakIndex (channel, from, to)]); }

        std::vector<std::vector<float>> data;
        std::vector<float*> pointers;
    };

    const BlockSettings defaults { 1.0f, 0.4f, 0.7f, 0.5f, 0.8f, 2.0f };

    // Runs the whole buffer through the engine in place, as a host would, with one delay for all
    // blocks. Channels share one length, so the first gives it. The last block may be shorter:
    // 1920 samples in blocks of 37 end with one of 33.
    void processInBlocks (PingPongEngine& engine, Channels& io, const BlockSettings& settings, int blockSize)
    {
        const auto numSamples = (int) io.data[0].size();
        const auto delaySamples = engine.delaySamplesFor (settings.delay);

        for (int start = 0; start < numSamples; start += blockSize)
        {
            std::vector<float*> block;
            for (auto* channel : io.pointers)
                block.push_back (channel + start);

            engine.process (block.data(), (int) block.size(), std::min (blockSize, numSamples - start), settings, delaySamples);
        }
    }
}

TEST (PingPongEngine, UnpreparedEngineLeavesTheAudioAlone)
{
    PingPongEngine engine;
    Channels io (2, 64);
    io.data[0][3] = 0.5f;
    engine.process (io.pointers.data(), 2, 64, defaults, 10.0f);

    EXPECT_EQ (io.data[0][3], 0.5f);
    EXPECT_EQ (io.peak (1, 0, 64), 0.0f);
    EXPECT_FALSE (engine.isPrepared());
}

TEST (PingPongEngine, EchoesChangeSidesEachDelayTime)
{
    // A click on the right: heard at once on the right, then echoed on the left, then on the right.
    struct Case { float delaySeconds; int blockSize; };
    // 480 samples at 48 kHz; the next case is 96.
    const Case cases[] = { { 0.01f, 512 },      // the run path
                           { 0.002f, 512 },     // under two runs: the sample-by-sample path
                           { 0.01f, 37 } };     // blocks that split the runs

    for (const auto& c : cases)
    {
        PingPongEngine engine;
        engine.prepare (sampleRate, 2);
        auto settings = defaults;
        settings.delay = c.delaySeconds;

        // Rounded, not cut: 0.01f lies just below 0.01, so a cast alone would give 479.
        const auto delay = (int) std::lround (c.delaySeconds * sampleRate);
        Channels io (2, 4 * delay);
        io.data[1][0] = 1.0f;
        processInBlocks (engine, io, settings, c.blockSize);

        EXPECT_GT (io.peak (1, 0, 1), 0.5f) << c.delaySeconds;
        EXPECT_LT (io.peak (0, 0, delay), 1.0e-6f) << "nothing on the left before the first echo";
        // The window stops short of 2 * delay. The right's window below starts past the dry click
        // and ends before 3 * delay, so each holds a single echo.
        EXPECT_EQ (io.peakIndex (0, 0, 2 * delay - 1), delay) << c.delaySeconds;
        EXPECT_EQ (io.peakIndex (1, delay + 1, 3 * delay - 1), 2 * delay) << c.delaySeconds;
        EXPECT_GT (io.peak (0, 0, 2 * delay - 1), io.peak (1, delay + 1, 3 * delay - 1)) << "each pass is quieter";
    }
}

TEST (PingPongEngine, MonoLineFeedsBackIntoItself)
{
    PingPongEngine engine;
    engine.prepare (sampleRate, 1);
    auto settings = defaults;
    settings.delay = 0.01f;

    Channels io (1, 2000);
    io.data[0][0] = 1.0f;
    processInBlocks (engine, io, settings, 256);

    // The windows start after the dry click at 0 and split at 700, between the echoes at 480 and
    // 960.
    EXPECT_EQ (io.peakIndex (0, 1, 700), 480);
    EXPECT_EQ (io.peakIndex (0, 700, 1200), 960);
}

TEST (PingPongEngine, DelayStaysInsideTheLine)
{
    PingPongEngine engine;
    engine.prepare (sampleRate, 2);
    const auto longest = (float) (engine.delayBufferLength - 1);

    EXPECT_EQ (engine.delaySamplesFor (0.5f), 24000.0f);
    EXPECT_EQ (engine.delaySamplesFor (100.0f), longest);
    EXPECT_EQ (engine.delaySamplesFor (-1.0f), 0.0f);
    // The extra slot lets the longest delay, length - 1, reach the full lineSeconds.
    EXPECT_EQ (engine.delayBufferLength, (int) (PingPongEngine::lineSeconds * 48000.0f) + 1);
}

// The processor's wider instructions must not change a single bit: the run path built for each
// wider set this processor runs against the baseline build, on continuous noise with settings that
// move every block (delays either side of the sample-by-sample switch among them), in stereo and mono.
TEST (PingPongEngine, WideInstructionsGiveTheBaselineOutputBitForBit)
{
    const InstructionSetsToCheck sets { InstructionSet::avx2, InstructionSet::avx512 };

    for (const auto set : sets.runHere)
    {
        for (const auto numChannels : { 2, 1 })
        {
            // Both engines live through all 600 blocks, so a difference in their inner state can
            // still surface in a later block's output.
            PingPongEngine wide, baseline;
            wide.prepare (sampleRate, numChannels);
            wide.useInstructionSet (set);
            baseline.prepare (sampleRate, numChannels);
            baseline.useInstructionSet (InstructionSet::baseline);

            constexpr int blockSize = 256, numBlocks = 600;
            std::mt19937 generator (3);
            std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

            for (int block = 0; block < numBlocks; ++block)
            {
                auto settings = defaults;
                // Five blocks in fifty use 96 samples, the rest 2400 to 4128. The cycles of 50,
                // 37, 40 and 11 blocks keep the combinations changing.
                settings.delay = block % 50 < 5 ? 0.002f : 0.05f + 0.001f * (float) (block % 37);
                settings.mix = 0.3f + 0.01f * (float) (block % 40);
                settings.lfo = (float) (block % 11) / 10.0f;

                Channels a (numChannels, blockSize), b (numChannels, blockSize);

                // Both inputs get the same value. Every seventh block, the first included, is
                // scaled to zeros of either sign.
                for (int channel = 0; channel < numChannels; ++channel)
                    for (int i = 0; i < blockSize; ++i)
                        a.data[(size_t) channel][(size_t) i] = b.data[(size_t) channel][(size_t) i] = noise (generator) * (block % 7 == 0 ? 0.0f : 0.5f);

                processInBlocks (wide, a, settings, blockSize);
                processInBlocks (baseline, b, settings, blockSize);

                // Comparing bytes tells -0 from +0, which == would not. The first mismatch ends
                // the test.
                for (int channel = 0; channel < numChannels; ++channel)
                    ASSERT_EQ (std::memcmp (a.data[(size_t) channel].data(), b.data[(size_t) channel].data(), sizeof (float) * blockSize), 0)
                        << InstructionSetsToCheck::nameOf (set) << ", " << numChannels << " channels, block " << block << ", channel " << channel;
            }
        }
    }

    // Reached only when every set that runs here has matched, since a failed ASSERT returns
    // earlier.
    if (! sets.notRunHere.empty())
        GTEST_SKIP() << sets.notRunHere;
}
