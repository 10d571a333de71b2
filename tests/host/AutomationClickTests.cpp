// The click test as a musician meets it: the built VST3 in the framework's VST3 host, with the
// host's automation reaching it as parameter changes at the start of each block and the tempo
// coming through the transport, in each way of carrying changes.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "ClickTest.h"
#include "HostedPlugins.h"
#include "TempoPlayHead.h"

#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace
{
    using namespace HostedPlugins;

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr double renderSeconds = 3.0;
    const char* const changeNames[] { "Step", "Smooth", "Tape" };

    /** One parameter moved from one text to another over a time, as a lane of two points does. */
    struct Lane
    {
        const char* parameter;
        const char* from;
        const char* to;
        double seconds;
    };

    struct ClickCase
    {
        const char* what;
        std::vector<std::pair<const char*, const char*>> settings;   // parameter, text, set before playing
        std::optional<Lane> lane;
        double tempoChangeAt;                                         // seconds; the tempo goes from 120 to 90 BPM
        double stepAtLeast;                                           // where Step must be heard to click
        const char* delayShownAtStart;                                // so a setting the plug-in did not take shows
    };

    // The sound the test plays through: Mix 1, Feedback 0.5, Balance 0.5, so the output is all echo.
    const std::vector<std::pair<const char*, const char*>> echoesOnly { { "Mix", "100 %" }, { "Feedback", "50 %" }, { "Balance", "0.5" } };

    std::vector<std::pair<const char*, const char*>> echoesOnlyWith (std::vector<std::pair<const char*, const char*>> more)
    {
        auto settings = echoesOnly;
        settings.insert (settings.end(), more.begin(), more.end());
        return settings;
    }

    juce::AudioBuffer<float> clickTestSignal (int numSamples)
    {
        juce::AudioBuffer<float> sine (2, numSamples);

        for (int i = 0; i < numSamples; ++i)
            for (int channel = 0; channel < 2; ++channel)
                sine.setSample (channel, i, clickTestSine (i, sampleRate));

        return sine;
    }

    float normalisedFor (juce::AudioPluginInstance& plugin, const char* name, const char* text)
    {
        auto* parameter = findParameter (plugin, name);
        EXPECT_NE (parameter, nullptr) << name;
        return parameter != nullptr ? parameter->getValueForText (text) : 0.0f;
    }

    struct Rendered
    {
        juce::AudioBuffer<float> output;
        juce::String delayShownAtStart;
        float laneEnd = 0.0f, laneTo = 0.0f;   // where the moved parameter ended, and where the lane ends
    };

    Rendered renderThroughTheHost (const ClickCase& c, int changes)
    {
        juce::VST3PluginFormat format;
        auto plugin = loadPlugin (format, TREVASK_VST3_BUNDLE, sampleRate, blockSize);

        if (plugin == nullptr)
        {
            ADD_FAILURE() << "the VST3 did not load";
            return {};
        }

        TempoPlayHead playHead (120.0);
        plugin->setPlayHead (&playHead);
        setNormalised (*plugin, "Changes", (float) changes / 2.0f);

        for (const auto& [name, text] : c.settings)
            setNormalised (*plugin, name, normalisedFor (*plugin, name, text));

        // Read the lane's ends only now: with Sync on, the Delay's texts are note values.
        const auto from = c.lane ? normalisedFor (*plugin, c.lane->parameter, c.lane->from) : 0.0f;
        const auto to = c.lane ? normalisedFor (*plugin, c.lane->parameter, c.lane->to) : 0.0f;

        Rendered rendered;
        rendered.delayShownAtStart = findParameter (*plugin, "Delay")->getCurrentValueAsText();
        rendered.laneTo = to;

        plugin->prepareToPlay (sampleRate, blockSize);
        auto io = clickTestSignal ((int) (renderSeconds * sampleRate));
        juce::MidiBuffer midi;

        for (int start = 0; start < io.getNumSamples(); start += blockSize)
        {
            const auto time = start / sampleRate;

            if (c.lane)
                setNormalised (*plugin, c.lane->parameter,
                               juce::jmap ((float) juce::jlimit (0.0, 1.0, time / c.lane->seconds), from, to));

            if (time >= c.tempoChangeAt)
                playHead.bpm = 90.0;

            juce::AudioBuffer<float> block (io.getArrayOfWritePointers(), 2, start, juce::jmin (blockSize, io.getNumSamples() - start));
            plugin->processBlock (block, midi);
        }

        plugin->releaseResources();
        rendered.laneEnd = c.lane ? findParameter (*plugin, c.lane->parameter)->getValue() : to;
        rendered.output = std::move (io);
        return rendered;
    }
}

TEST (HostedVST3, SmoothAndTapeTakeTheClicksOutOfAutomationAndTempoChanges)
{
    const ClickCase cases[] {
        { "Delay 0.2 s to 0.6 s over 2 s", echoesOnlyWith ({ { "Delay", "0.2 s" } }), Lane { "Delay", "0.2 s", "0.6 s", 2.0 }, 1.0e9, -40.0, "0.20 s" },
        { "Mix 0 to 1 over 1 s", echoesOnly, Lane { "Mix", "0 %", "100 %", 1.0 }, 1.0e9, -200.0, "0.40 s" },
        { "a synced 1/4 as the tempo goes from 120 to 90 BPM at 1 s", echoesOnlyWith ({ { "Sync", "On" }, { "Delay", "1/4" } }),
          std::nullopt, 1.0, -200.0, "1/4" },
        { "nothing moving", echoesOnly, std::nullopt, 1.0e9, -200.0, "0.40 s" },
    };

    for (const auto& c : cases)
    {
        double share[3] {};

        for (int changes = 0; changes < 3; ++changes)
        {
            const auto rendered = renderThroughTheHost (c, changes);
            ASSERT_EQ (rendered.output.getNumSamples(), (int) (renderSeconds * sampleRate)) << c.what;

            EXPECT_EQ (rendered.delayShownAtStart, c.delayShownAtStart) << c.what;
            EXPECT_NEAR (rendered.laneEnd, rendered.laneTo, 1.0e-6f) << c.what << ": the lane did not reach its end";

            share[changes] = highFrequencyShare (rendered.output.getArrayOfReadPointers(), 2, rendered.output.getNumSamples(), sampleRate);
        }

        std::printf ("[ figures  ] %s, energy above 2 kHz against the whole: Step %.1f dB, Smooth %.1f dB, Tape %.1f dB\n",
                     c.what, share[0], share[1], share[2]);

        EXPECT_GT (share[0], c.stepAtLeast) << c.what << ": Step";
        EXPECT_LT (share[1], -70.0) << c.what << ": Smooth";
        EXPECT_LT (share[2], -70.0) << c.what << ": Tape";
    }
}
