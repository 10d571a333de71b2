// The engine's three ways of carrying a change from block to block: Step is process() itself;
// Smooth and Tape give Step's samples while nothing moves and no click while something does.

#include "ClickTest.h"
#include "PingPongEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr ChangeMode modes[] { ChangeMode::step, ChangeMode::smooth, ChangeMode::tape };
    const char* const modeNames[] { "Step", "Smooth", "Tape" };

    using Signal = std::vector<std::vector<float>>;

    /** The settings and the delay in seconds for a block starting at a time, as automation gives them. */
    using Automation = std::function<std::pair<BlockSettings, float> (double time)>;

    Signal render (Signal io, ChangeMode mode, const Automation& automation)
    {
        PingPongEngine engine;
        engine.prepare (sampleRate, (int) io.size());
        const auto numSamples = (int) io[0].size();

        for (int start = 0; start < numSamples; start += blockSize)
        {
            float* block[2] {};

            for (size_t c = 0; c < io.size(); ++c)
                block[c] = io[c].data() + start;

            const auto [settings, delaySeconds] = automation (start / sampleRate);
            engine.processChanging (block, (int) io.size(), std::min (blockSize, numSamples - start), settings,
                                    engine.delaySamplesFor (delaySeconds), mode);
        }

        return io;
    }

    Signal noiseBursts (int numChannels, int numSamples)
    {
        Signal s ((size_t) numChannels, std::vector<float> ((size_t) numSamples, 0.0f));
        std::mt19937 generator (36);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);

        for (int i = 0; i < numSamples; ++i)
            if (i % 9000 < 700)
                for (auto& channel : s)
                    channel[(size_t) i] = noise (generator);

        return s;
    }

    Signal fadedInSine (int numSamples)
    {
        Signal s (2, std::vector<float> ((size_t) numSamples));

        for (int i = 0; i < numSamples; ++i)
            s[0][(size_t) i] = s[1][(size_t) i] = clickTestSine (i, sampleRate);

        return s;
    }

    double highFrequencyShare (const Signal& s)
    {
        const float* channels[2] {};

        for (size_t c = 0; c < s.size(); ++c)
            channels[c] = s[c].data();

        return ::highFrequencyShare (channels, (int) s.size(), (int) s[0].size(), sampleRate);
    }

    double ramp (double from, double to, double seconds, double time)
    {
        return from + (to - from) * std::clamp (time / seconds, 0.0, 1.0);
    }

    bool sameBits (const Signal& a, const Signal& b)
    {
        for (size_t c = 0; c < a.size(); ++c)
            if (std::memcmp (a[c].data(), b[c].data(), sizeof (float) * a[c].size()) != 0)
                return false;

        return true;
    }

    const BlockSettings defaults { 1.0f, 0.4f, 0.7f, 0.5f, 0.8f, 2.0f };
    const BlockSettings clickTestSettings { 0.5f, 0.4f, 0.5f, 1.0f, 0.8f, 2.0f };
}

TEST (ChangeModes, WithNothingMovingEveryModeGivesStepsSamplesBitForBit)
{
    struct Case { const char* what; int numChannels; BlockSettings settings; };
    const Case cases[] {
        { "defaults", 2, defaults },
        { "Big & Bouncy", 2, { 1.0f, 1.0f, 0.9f, 0.6f, 0.8f, 5.0f } },
        { "mono", 1, { 0.3f, 0.25f, 0.7f, 0.5f, 0.8f, 2.0f } },
        { "a delay shorter than two runs", 2, { 1.0f, 0.001f, 0.7f, 0.5f, 0.8f, 2.0f } },
        { "a delay under one sample", 2, { 1.0f, 0.00001f, 0.7f, 0.5f, 0.8f, 2.0f } },
    };

    for (const auto& c : cases)
    {
        const auto still = [&c] (double) { return std::pair { c.settings, c.settings.delay }; };
        const auto input = noiseBursts (c.numChannels, 60000);
        const auto step = render (input, ChangeMode::step, still);

        float loudest = 0.0f;
        for (const auto sample : step[0])
            loudest = std::max (loudest, std::abs (sample));

        EXPECT_GT (loudest, 0.01f) << c.what;

        for (const auto mode : { ChangeMode::smooth, ChangeMode::tape })
            EXPECT_TRUE (sameBits (render (input, mode, still), step)) << c.what << ", " << modeNames[(int) mode];
    }
}

TEST (ChangeModes, OnceAChangeHasSettledSmoothAndTapeAreStepAgainBitForBit)
{
    // Silence while the delay and the mix move, then sound: by then the fade or the slew is over and
    // the lines hold silence in every mode, so the sound must come out exactly as in Step.
    auto input = noiseBursts (2, 5 * 48000);

    for (auto& channel : input)
        std::fill_n (channel.begin(), 3 * 48000, 0.0f);

    const auto moving = [] (double time)
    {
        auto settings = defaults;
        settings.delay = (float) ramp (0.4, 0.9, 1.0, time);
        settings.mix = (float) ramp (0.5, 0.8, 1.0, time);
        return std::pair { settings, settings.delay };
    };

    const auto step = render (input, ChangeMode::step, moving);
    EXPECT_NE (step[1][3 * 48000 + 48000], 0.0f);

    for (const auto mode : { ChangeMode::smooth, ChangeMode::tape })
        EXPECT_TRUE (sameBits (render (input, mode, moving), step)) << modeNames[(int) mode];
}

TEST (ChangeModes, SmoothAndTapeTakeTheClicksOutOfAChangeThatStepMakes)
{
    // The click test: a 220 Hz sine at -6 dBFS, Mix 1, Feedback 0.5, Balance 0.5, 48 kHz, blocks of
    // 256, one thing moving as a host's automation moves it; the energy above 2 kHz in each mode.
    // Step is held to clicking only where it clicks at every block; its other figures are reported.
    struct Case { const char* what; Automation automation; double stepAtLeast; };
    const Case cases[] {
        { "Delay 0.2 s to 0.6 s over 2 s", [] (double time)
          {
              auto s = clickTestSettings;
              s.delay = (float) ramp (0.2, 0.6, 2.0, time);
              return std::pair { s, s.delay };
          }, -40.0 },
        { "Mix 0 to 1 over 1 s", [] (double time)
          {
              auto s = clickTestSettings;
              s.mix = (float) ramp (0.0, 1.0, 1.0, time);
              return std::pair { s, s.delay };
          }, -200.0 },
        { "a synced 1/4 as the tempo goes from 120 to 90 BPM at 1 s", [] (double time)
          {
              return std::pair { clickTestSettings, time < 1.0 ? 0.5f : 2.0f / 3.0f };
          }, -200.0 },
        { "nothing moving", [] (double) { return std::pair { clickTestSettings, clickTestSettings.delay }; }, -200.0 },
    };

    for (const auto& c : cases)
    {
        double share[3] {};

        for (const auto mode : modes)
            share[(int) mode] = highFrequencyShare (render (fadedInSine (3 * 48000), mode, c.automation));

        std::printf ("[ figures  ] %s, energy above 2 kHz against the whole: Step %.1f dB, Smooth %.1f dB, Tape %.1f dB\n",
                     c.what, share[0], share[1], share[2]);

        // A change must stay 70 dB under the whole wherever it is heard; the engine alone keeps
        // 15 dB more, so a tape head read in float (-74.5 dB) does not pass for clean.
        EXPECT_GT (share[0], c.stepAtLeast) << c.what << ": Step";
        EXPECT_LT (share[1], -85.0) << c.what << ": Smooth";
        EXPECT_LT (share[2], -85.0) << c.what << ": Tape";
    }
}

TEST (ChangeModes, SmoothKeepsThePitchWhileTapeBendsIt)
{
    // An impulse already in the line when the delay doubles: Smooth brings its echo at the new time
    // (the fade is over long before), Tape's head slides, so the echo arrives in between.
    Signal impulse (2, std::vector<float> (2 * 48000, 0.0f));
    impulse[1][0] = 1.0f;

    const auto doubling = [] (double time)
    {
        auto s = defaults;
        s.mix = 1.0f;
        s.feedback = 0.0f;
        s.delay = time < 0.2 ? 0.5f : 1.0f;
        return std::pair { s, s.delay };
    };

    for (const auto mode : { ChangeMode::smooth, ChangeMode::tape })
    {
        const auto out = render (impulse, mode, doubling);
        const auto& right = out[1];
        const auto arrival = (int) (std::max_element (right.begin() + 1000, right.end(),
                                                      [] (float a, float b) { return std::abs (a) < std::abs (b); }) - right.begin());

        if (mode == ChangeMode::smooth)
            EXPECT_EQ (arrival, 48000);
        else
            EXPECT_TRUE (arrival > 24000 && arrival < 48000) << "the echo came at sample " << arrival;
    }
}
