/*
 * Abuses the effect with seeded random settings, tempos, block sizes and re-preparations, then
 * checks that it recovers. For each seed the path is a run of noise blocks, several seconds of
 * silence whose last block must be near zero, and an impulse whose echoes must equal, sample for
 * sample, those of an unused instance built with the same seed. The impulse comes last, so what
 * gets compared is the state left after both earlier stages. Output samples of the noise and
 * silence stages are also checked for being finite.
 */
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
    constexpr double sampleRates[] = { 8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0 };
    constexpr int blockSizes[] = { 0, 1, 2, 3, 7, 13, 31, 127, 509, 1021, 2048, 4099, 8192 };
    const char* const parameterIds[] = { "balance", "delay", "feedback", "lfo", "frequency", "mix", "sync", "bypass", "presets" };

    /** A host that misbehaves in every way it is allowed to, and in a few it is not. */
    class HostileHost
    {
    public:
        // p is built from the numChannels argument, not from channels, because channels is
        // declared after p and is not yet set at that point.
        HostileHost (int numChannels, int seed) : p (sampleRates[0], numChannels, 8192), random (seed), channels (numChannels) {}

        void run (int numBlocks)
        {
            for (int block = 0; block < numBlocks; ++block)
            {
                automate();
                processOneBlock (blockSizes[random.nextInt ((int) std::size (blockSizes))], true);

                // On average one block in 60 is followed by a new preparation, so 400 blocks see
                // six or seven. Its size is drawn apart from the next block's, which may therefore
                // be larger than announced.
                if (random.nextInt (60) == 0)
                    p.prepare (sampleRates[random.nextInt ((int) std::size (sampleRates))], blockSizes[random.nextInt ((int) std::size (blockSizes))]);
            }
        }

        /** Calm settings and silence in: every echo has to die away. */
        float peakAfterSilence (double seconds)
        {
            // The first element spells out std::pair so that the list's type can be deduced.
            // Parameters not listed keep what run() left.
            for (const auto& [id, value] : { std::pair { "bypass", 0.0f }, { "sync", 0.0f }, { "delay", 0.1f }, { "feedback", 0.5f } })
                p.set (id, value);

            const auto rate = p.processor.getSampleRate();
            auto remaining = (int) (seconds * rate);
            float peak = 0.0f;

            while (remaining > 0)
            {
                const auto size = juce::jmin (remaining, 4096);
                // Overwritten, not accumulated: only the last block counts. At 8000 Hz, 8 seconds
                // are 64000 samples, fifteen blocks of 4096 and a last one of 2560.
                peak = processOneBlock (size, false);
                remaining -= size;
            }

            return peak;
        }

        /** Settles every setting, prepares as a host does after a change of set-up, and returns
            the echoes of one impulse on every input channel. */
        juce::AudioBuffer<float> echoOfAnImpulse()
        {
            // The follower outlives a preparation by design, so it is kept out of the sweep (lfo 0).
            for (const auto& [id, value] : { std::pair { "balance", 0.5f }, { "delay", 0.05f }, { "feedback", 0.6f }, { "lfo", 0.0f },
                                             { "frequency", 2.0f }, { "mix", 0.7f }, { "sync", 0.0f }, { "bypass", 0.0f }, { "presets", 1.0f } })
                p.set (id, value);

            p.playHead.bpm = 120.0;
            p.playHead.reportsPosition = true;
            p.prepare (48000.0, 512);

            juce::AudioBuffer<float> echoes (channels, 24000);
            echoes.clear();

            for (int c = 0; c < channels; ++c)
                echoes.setSample (c, 0, 1.0f);

            p.process (echoes, 512);
            return echoes;
        }

        PreparedProcessor p;

    private:
        void automate()
        {
            for (int i = 0; i < 3; ++i)
            {
                auto* parameter = p.processor.treeState.getParameter (parameterIds[random.nextInt ((int) std::size (parameterIds))]);
                // Parameters are normalised to 0..1, so four of these seven lie outside the range.
                const float choices[] = { 0.0f, 1.0f, random.nextFloat(), -1.0f, 2.0f, 1.0e9f, -1.0e9f };
                const auto value = choices[random.nextInt ((int) std::size (choices))];

                if (random.nextBool())
                    parameter->setValueNotifyingHost (value);
                else
                    parameter->setValue (value);   // some hosts skip the notification
            }

            const double tempos[] = { 1.0, 20.0, 60.0, 99.9, 120.0, 240.0, 999.0, 0.0, -3.0,
                                      std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() };
            p.playHead.bpm = tempos[random.nextInt ((int) std::size (tempos))];
            p.playHead.reportsPosition = random.nextInt (10) != 0;
        }

        float processOneBlock (int size, bool withInput)
        {
            // The last flag reuses the allocation, so old samples can remain until clear() wipes
            // them.
            buffer.setSize (channels, size, false, false, true);
            buffer.clear();

            if (withInput)
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < size; ++i)
                        buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

            juce::MidiBuffer midi;
            p.processor.processBlock (buffer, midi);

            float peak = 0.0f;

            for (int c = 0; c < channels; ++c)
            {
                for (int i = 0; i < size; ++i)
                {
                    const auto sample = buffer.getSample (c, i);
                    // std::max keeps peak when sample is NaN, so this check, not the peak, catches
                    // it.
                    EXPECT_TRUE (std::isfinite (sample)) << "channel " << c << " sample " << i;
                    peak = std::max (peak, std::abs (sample));
                }
            }

            return peak;
        }

        juce::Random random;
        int channels;
        juce::AudioBuffer<float> buffer;
    };
}

class Torture  : public testing::TestWithParam<int> {};

TEST_P (Torture, HostileHostThenSilenceDecaysAndTheEffectSoundsAsNew)
{
    const auto numChannels = GetParam();

    for (int seed = 1; seed <= 3; ++seed)
    {
        // Differs for each pair of seed and channel count: seed 1 with two channels gives 7921.
        const auto hostSeed = seed * 7919 + numChannels;
        HostileHost host (numChannels, hostSeed);
        host.run (400);
        EXPECT_LT (host.peakAfterSilence (8.0), 1.0e-6f) << "seed " << seed;

        // Silence also comes out of an effect the abuse killed: it must still echo as a new one does.
        HostileHost fresh (numChannels, hostSeed);
        const auto expected = fresh.echoOfAnImpulse();
        const auto echoes = host.echoOfAnImpulse();
        // Starts at sample 1 to leave out the impulse itself. Without this check two silent
        // effects would compare equal.
        ASSERT_GT (expected.getMagnitude (1, expected.getNumSamples() - 1), 0.1f);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                ASSERT_EQ (echoes.getSample (c, i), expected.getSample (c, i)) << "seed " << seed << ", channel " << c << ", sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Reliability, Torture, testing::Values (1, 2));
