#include <gtest/gtest.h>

#include "ArdourLikeLv2Host.h"
#include "PresetFileParts.h"

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    juce::File lv2Bundle()  { return juce::File (TREVASK_LV2_DIR).getChildFile ("Trevask Ping Pong.lv2"); }
    juce::String property (const char* parameterId)  { return juce::String (TREVASK_LV2_URI) + ":" + parameterId; }

    /** The first sample of the channel whose magnitude exceeds the level, at or after the start; -1 if none. */
    int firstSampleAbove (const juce::AudioBuffer<float>& buffer, int channel, int start, float level)
    {
        for (int i = start; i < buffer.getNumSamples(); ++i)
            if (std::abs (buffer.getSample (channel, i)) > level)
                return i;

        return -1;
    }

    /** Checks values in what the plug-in saves when the host saves the session. */
    void expectSavedValues (ArdourLikeLv2Host& host, std::initializer_list<std::pair<const char*, double>> expected, const char* after)
    {
        juce::MemoryBlock saved;
        saved.fromBase64Encoding (host.savedStateText (property ("StateString")));
        const auto values = PresetFileParts::parameterValuesOf (saved);

        for (const auto& [id, value] : expected)
        {
            const auto found = values.find (id);
            ASSERT_NE (found, values.end()) << "LV2: no " << id << " in the state saved " << after;
            EXPECT_NEAR (found->second, value, 1.0e-6) << "LV2: " << id << " " << after;
        }
    }

    constexpr int clickSample = 4800;

    /** A second of a click on both sides at clickSample, as the plug-in returns it. */
    juce::AudioBuffer<float> clickThrough (ArdourLikeLv2Host& host)
    {
        juce::AudioBuffer<float> buffer (2, (int) sampleRate);
        buffer.clear();
        buffer.setSample (0, clickSample, 1.0f);
        buffer.setSample (1, clickSample, 1.0f);
        host.process (buffer);
        return buffer;
    }
}

// The tempo has to reach the plug-in as Ardour sends it on an audio track: on a port that is not
// taken for MIDI, once, and again only when it changes; the sync then keeps that tempo.
TEST (ArdourLikeLv2Host, SyncFollowsTheTempoSentOnceAndOnChange)
{
    struct Case
    {
        double firstTempo, tempoAtTheClick;
        double echoSeconds;   // Delay 0.6 s selects a quarter note at either tempo
        int positions;
    };

    for (const auto& c : { Case { 100.0, 100.0, 0.6, 1 }, Case { 100.0, 140.0, 60.0 / 140.0, 2 } })
    {
        ArdourLikeLv2Host host (lv2Bundle(), TREVASK_LV2_URI, sampleRate, blockSize);
        ASSERT_EQ (host.getError(), "");
        EXPECT_FALSE (host.hasMidiInput()) << "Ardour feeds a MIDI atom port only from a track's MIDI, never with the tempo";

        host.setParameter (property ("sync"), 1.0f);
        host.setParameter (property ("delay"), 0.6f);
        host.setTempo (c.firstTempo);

        juce::AudioBuffer<float> lead (2, (int) sampleRate);
        lead.clear();
        host.process (lead);

        host.setTempo (c.tempoAtTheClick);
        juce::AudioBuffer<float> buffer (2, (int) (1.5 * sampleRate));
        buffer.clear();
        buffer.setSample (0, clickSample, 1.0f);
        buffer.setSample (1, clickSample, 1.0f);
        host.process (buffer);

        // At the default balance the left output carries only echoes.
        const auto echo = firstSampleAbove (buffer, 0, clickSample, 1.0e-3f);
        ASSERT_GE (echo, 0) << "no echo at " << c.tempoAtTheClick << " BPM";
        EXPECT_NEAR ((echo - clickSample) / sampleRate, c.echoSeconds, 0.001)
            << "first echo at " << c.tempoAtTheClick << " BPM (120 BPM would put it at 0.5 s)";
        EXPECT_EQ (host.getNumPositionsSent(), c.positions);
    }
}

// Ardour lists the bundle's presets in the preset menu of the plug-in's window and loads the one
// chosen through lilv: the factory presets are there by name, and Slapback sets Slapback.
TEST (ArdourLikeLv2Host, PresetMenuListsTheFactoryPresetsAndLoadsSlapback)
{
    ArdourLikeLv2Host host (lv2Bundle(), TREVASK_LV2_URI, sampleRate, blockSize);
    ASSERT_EQ (host.getError(), "");

    auto labels = host.getPresetLabels();
    labels.sort (false);
    EXPECT_EQ (labels.joinIntoString (", "), "Big & Bouncy, Default, Hanging Left, Saucy Solo, Slapback, Wild & Wobbley")
        << "LV2: the presets lilv finds for the plug-in";

    ASSERT_TRUE (host.applyPreset ("Slapback"));
    expectSavedValues (host, { { "balance", 0.5 }, { "delay", 0.15 }, { "feedback", 0.1 }, { "lfo", 0.8 }, { "frequency", 2.0 },
                               { "mix", 0.4 }, { "presets", 3.0 }, { "sync", 0.0 }, { "bypass", 0.0 } },
                       "after loading Slapback");

    // And it sounds like it: a click on both sides comes back 0.15 s later on the left, about
    // 4 dB down; the click itself passes at once, with the tone stage's short ring after it.
    const auto buffer = clickThrough (host);
    const auto echo = firstSampleAbove (buffer, 0, clickSample + (int) (0.05 * sampleRate), 0.1f);
    ASSERT_GE (echo, 0) << "LV2: no echo after loading Slapback";
    EXPECT_NEAR ((echo - clickSample) / sampleRate, 0.15, 0.001) << "LV2: first echo after loading Slapback";
}

// Ardour's preset menu with Sync and Bypass switched on: the preset sets its values and leaves
// both switches on, as a pick in the window does, and the sound stays bypassed.
TEST (ArdourLikeLv2Host, PresetMenuLeavesSyncAndBypassOn)
{
    ArdourLikeLv2Host host (lv2Bundle(), TREVASK_LV2_URI, sampleRate, blockSize);
    ASSERT_EQ (host.getError(), "");

    host.setParameter (property ("sync"), 1.0f);
    host.setParameter (property ("bypass"), 1.0f);
    juce::AudioBuffer<float> lead (2, blockSize);
    lead.clear();
    host.process (lead);

    ASSERT_TRUE (host.applyPreset ("Slapback"));
    expectSavedValues (host, { { "delay", 0.15 }, { "feedback", 0.1 }, { "presets", 3.0 }, { "sync", 1.0 }, { "bypass", 1.0 } },
                       "after loading Slapback over Sync and Bypass on");

    // Bypassed, the click passes unchanged and nothing follows it.
    const auto buffer = clickThrough (host);
    EXPECT_EQ (firstSampleAbove (buffer, 0, clickSample + 1, 1.0e-6f), -1) << "LV2: an echo after loading Slapback over Bypass on";
    EXPECT_EQ (buffer.getSample (0, clickSample), 1.0f);
}
