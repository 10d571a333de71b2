#include <gtest/gtest.h>

#include "ArdourLikeLv2Host.h"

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
        const auto clickSample = 4800;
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
