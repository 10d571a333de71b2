/*
 * Drives PingPongDelayAudioProcessor as a host would and compares the result with worked-out
 * samples, a plainly written reference or the framework's own filter. A typical test builds a
 * PreparedProcessor, sets parameters, pushes impulses or noise through it and then reads the
 * buffer, the value texts or the processor's state members. Parameters and tempo have to be set
 * before the block that should hear them. The tone design and the division table are also tested
 * without a processor, which separates an error in the arithmetic from one in the audio path.
 */
#include "AllocationCounter.h"
#include "../engine/InstructionSetsToCheck.h"
#include "ParameterTable.h"
#include "ProcessorHarness.h"
#include "ReferencePingPong.h"
#include "SyncDivisions.h"
#include "ToneSweep.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <vector>

namespace
{
    // Searches from up to but not including to. The strict comparison keeps the earliest of equal
    // peaks, and a silent range gives back from itself, so a test that expects a peak further in
    // also fails when the echo is missing.
    int indexOfPeak (const juce::AudioBuffer<float>& buffer, int channel, int from, int to)
    {
        int best = from;

        for (int i = from; i < to; ++i)
            if (std::abs (buffer.getSample (channel, i)) > std::abs (buffer.getSample (channel, best)))
                best = i;

        return best;
    }

    // Turns the half-open range into the start and length getMagnitude takes. A result of 0.0f
    // means every sample in the range is zero.
    float peakIn (const juce::AudioBuffer<float>& buffer, int channel, int from, int to)
    {
        return buffer.getMagnitude (channel, from, to - from);
    }

    // A tolerance of 0 asks for equal values, though 0.0f still matches -0.0f. ASSERT leaves this
    // helper at the first difference but does not end the calling test, which goes on with its
    // next line.
    void expectBuffersEqual (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, float tolerance)
    {
        ASSERT_EQ (a.getNumChannels(), b.getNumChannels());
        ASSERT_EQ (a.getNumSamples(), b.getNumSamples());

        for (int c = 0; c < a.getNumChannels(); ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                ASSERT_NEAR (a.getSample (c, i), b.getSample (c, i), tolerance) << "channel " << c << " sample " << i;
    }
}

TEST (Parameters, NineInHostOrderWithRangesAndDefaults)
{
    // Host order is the row order, since row i is compared with parameter i. The normalised
    // default is the distance from the minimum over the width of the range: 0.4 / 2 = 0.2 for the
    // delay, and 0 for presets, whose default of 1 is its minimum.
    struct Expected { const char* id; const char* name; float minimum, maximum, defaultValue, normalisedDefault; };
    const Expected expected[] = {
        { "balance",   "Balance",   0.0f, 1.0f,  1.0f, 1.0f },
        { "delay",     "Delay",     0.0f, 2.0f,  0.4f, 0.2f },
        { "feedback",  "Feedback",  0.0f, 0.9f,  0.7f, 0.7f / 0.9f },
        { "lfo",       "Lfo",       0.0f, 1.0f,  0.8f, 0.8f },
        { "frequency", "Frequency", 0.0f, 5.0f,  2.0f, 0.4f },
        { "mix",       "Mix",       0.0f, 1.0f,  0.5f, 0.5f },
        { "sync",      "Sync",      0.0f, 1.0f,  0.0f, 0.0f },
        { "bypass",    "Bypass",    0.0f, 1.0f,  0.0f, 0.0f },
        { "presets",   "Presets",   1.0f, 10.0f, 1.0f, 0.0f },
    };

    PingPongDelayAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 9);

    for (int i = 0; i < 9; ++i)
    {
        // getParameters hands out base class pointers, while the ID and the range belong to
        // RangedAudioParameter. The assertion has to come before the first use of the cast
        // pointer.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), expected[i].id);
        EXPECT_EQ (parameter->getName (100), expected[i].name);
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_FLOAT_EQ (parameter->getNormalisableRange().start, expected[i].minimum);
        EXPECT_FLOAT_EQ (parameter->getNormalisableRange().end, expected[i].maximum);
        EXPECT_FLOAT_EQ (processor.treeState.getRawParameterValue (expected[i].id)->load(), expected[i].defaultValue);
        EXPECT_NEAR (parameter->getValue(), expected[i].normalisedDefault, 1.0e-6f) << expected[i].id;
        EXPECT_TRUE (parameter->isAutomatable());
    }

    EXPECT_FALSE (processor.bypassed.load());
    EXPECT_FALSE (processor.syncEnabled.load());
    EXPECT_EQ (processor.presetIndex.load(), 1);
}

TEST (HostContract, TheHostsBypassIsTheBypassSwitchExceptInLv2)
{
    PingPongDelayAudioProcessor processor;
    EXPECT_EQ (processor.getBypassParameter(), processor.treeState.getParameter ("bypass"));

    // The LV2 wrapper would write the parameter from its own port every run, undoing clicks.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    PingPongDelayAudioProcessor lv2Processor;
    // The constructor reads the type and the setting outlasts it, so it is put back at once.
    // Otherwise processors built later on would take themselves for LV2 as well.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ (lv2Processor.wrapperType, juce::AudioProcessor::wrapperType_LV2);
    EXPECT_EQ (lv2Processor.getBypassParameter(), nullptr);

    // A host-disabled LV2 instance passes its input, as the switch does, and keeps its lines.
    lv2Processor.prepareToPlay (48000.0, 64);
    auto buffer = makeImpulse (2, 64, { 0, 1 }, 3, 0.5f);
    const juce::AudioBuffer<float> input (buffer);
    juce::MidiBuffer midi;
    // The impulse of 0.5 at sample 3 must come out as it went in. Had the 64 samples been written
    // to the delay lines, the write position would have moved on from 0.
    lv2Processor.processBlockBypassed (buffer, midi);
    expectBuffersEqual (buffer, input, 0.0f);
    EXPECT_EQ (lv2Processor.delayWritePosition, 0);
}

TEST (HostContract, ParameterTextsReadAsValuesWithUnits)
{
    struct Case { const char* id; float value; const char* text; };
    // Values are shown in the unit a user expects, so a stored 0.7 reads as 70.0 %. Presets 3 and
    // 6 show names, while preset 9 shows its bare number.
    const Case shown[] = {
        { "delay", 0.4f, "0.40 s" }, { "delay", 2.0f, "2.00 s" }, { "feedback", 0.7f, "70.0 %" },
        { "mix", 0.5f, "50.0 %" }, { "lfo", 0.8f, "80.0 %" }, { "balance", 1.0f, "1.00" },
        { "frequency", 2.0f, "2.00 Hz" }, { "sync", 0.0f, "Off" }, { "bypass", 1.0f, "On" },
        { "presets", 3.0f, "Slapback" }, { "presets", 6.0f, "Wild & Wobbley" }, { "presets", 9.0f, "9" },
    };

    PingPongDelayAudioProcessor processor;

    for (const auto& c : shown)
    {
        auto* parameter = processor.treeState.getParameter (c.id);
        EXPECT_EQ (parameter->getText (parameter->convertTo0to1 (c.value), 100), c.text) << c.id;
        // The shown text is typed back in, so formatting and reading have to be inverses of each
        // other for these values.
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValueForText (c.text)), c.value, 1.0e-6f) << c.text;
    }

    // A bare number counts in the unit shown, so 35 for the feedback is 35 % and becomes 0.35.
    // Milliseconds, a decimal comma, outer spaces and a different case are accepted. Numbers past
    // an end stop there: 120 % gives the feedback's 0.9 and preset 42 gives 10.
    const Case typed[] = {
        { "delay", 0.25f, "250 ms" }, { "delay", 0.25f, "0.25" }, { "delay", 1.5f, " 1,5 s " },
        { "feedback", 0.35f, "35" }, { "feedback", 0.9f, "120 %" }, { "mix", 0.0f, "-5%" },
        { "frequency", 4.0f, "4 hz" }, { "balance", 0.5f, "0.5" }, { "sync", 1.0f, "on" }, { "bypass", 0.0f, "0" },
        { "presets", 4.0f, "big & bouncy" }, { "presets", 10.0f, "10" }, { "presets", 10.0f, "42" },
    };

    for (const auto& c : typed)
    {
        auto* parameter = processor.treeState.getParameter (c.id);
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValueForText (c.text)), c.value, 1.0e-6f) << c.text;
    }

    // Text that cannot be read leaves the value where it is.
    for (const auto* unreadable : { "", "abc", "s", "1.2.3", "nan", "inf", "0.4 kHz", "maybe" })
    {
        // A number followed by an unknown unit is refused as a whole: "0.4 kHz" must not be read
        // as 0.4 even by the frequency.
        for (const auto* id : { "delay", "feedback", "frequency", "sync", "presets" })
        {
            auto* parameter = processor.treeState.getParameter (id);
            EXPECT_EQ (parameter->getValueForText (unreadable), parameter->getValue()) << id << " '" << unreadable << "'";
        }
    }

    // However far outside the range a typed number lies, it ends at the nearer end; text that is no
    // finite number is unreadable. Each parameter from both ends, so "unchanged" cannot pass as an end.
    enum class Reads { minimum, maximum, unchanged };
    // 1e39 is too large for a float but is still a finite double, so it ends at the maximum. 1e400
    // overflows a double too and counts as unreadable. 1e-39 differs from zero by far less than
    // the tolerance used below.
    const std::pair<const char*, Reads> extremes[] = {
        { "3000000000", Reads::maximum },  { "-3000000000", Reads::minimum }, { "1e39", Reads::maximum },
        { "-1e39", Reads::minimum },       { "1e-39", Reads::minimum },       { "-1e-39", Reads::minimum },
        { "-0.5", Reads::minimum },        { "inf", Reads::unchanged },       { "-inf", Reads::unchanged },
        { "nan", Reads::unchanged },       { "1e400", Reads::unchanged },     { "1e4294967295", Reads::unchanged },
    };

    for (const auto& row : parameterTable)
    {
        auto* parameter = processor.treeState.getParameter (row.id);

        for (const auto start : { row.minimum, row.maximum })
        {
            // getValueForText does not store what it reads, so this start value holds for the
            // whole inner loop and "unchanged" can be compared with it.
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (start));

            for (const auto& [text, reads] : extremes)
            {
                const auto expected = reads == Reads::minimum ? row.minimum : reads == Reads::maximum ? row.maximum : start;
                EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValueForText (text)), expected, 1.0e-6f)
                    << row.id << " from " << start << ", typed '" << text << "'";
            }
        }
    }
}

TEST (HostContract, SyncedDelayTextNamesTheDivisionAsTheCaptionDoes)
{
    // With sync on the delay's value picks a note division at the tempo the sync follows; an
    // automation lane must show that, not seconds the effect does not use, and take it back typed.
    PreparedProcessor p;
    auto& delay = *p.processor.treeState.getParameter ("delay");
    const auto caption = [&] { return juce::String (p.processor.readValueTexts().delayText.c_str()); };

    // The processor learns the tempo while it processes, so a short silent block has to follow
    // each change of bpm before texts are read.
    const auto followTempo = [&] (double bpm)
    {
        juce::AudioBuffer<float> block (2, 32);
        block.clear();
        p.playHead.bpm = bpm;
        p.process (block);
    };

    EXPECT_EQ (delay.getCurrentValueAsText(), "0.40 s");
    EXPECT_EQ (delay.getValueForText ("1/8"), delay.getValue()) << "no division while unsynced";

    p.set ("sync", 1.0f);

    // Which division names a delay within 0 to 2 s can select at each tempo (whole note 240 / BPM).
    struct Tempo { double bpm; juce::StringArray reachable; };
    // At 35 BPM a whole note lasts 6.857 s, so the longest delay of 2 s is 0.29 of it. That is
    // past the start of the 1/4 band at 0.1875 but short of the 1/2 band at 0.375, so the list
    // ends with 1/4. At 999 BPM 2 s is 8.3 whole notes, which reaches x16.
    const Tempo tempi[] = {
        { 120.0, { "1/32", "1/16", "1/8", "1/4", "1/2", "1/1" } },
        { 240.0, { "1/32", "1/16", "1/8", "1/4", "1/2", "1/1", "x4", "x8" } },
        { 35.0,  { "1/32", "1/16", "1/8", "1/4" } },
        { 999.0, { "1/32", "1/16", "1/8", "1/4", "1/2", "1/1", "x4", "x8", "x16" } },
    };

    for (const auto& tempo : tempi)
    {
        followTempo (tempo.bpm);

        // 41 steps of 0.05 s cover the whole range including both ends, 0 and 2 s.
        for (int step = 0; step <= 40; ++step)
        {
            const auto seconds = (float) step * 0.05f;
            p.set ("delay", seconds);
            EXPECT_EQ (delay.getCurrentValueAsText(), caption()) << tempo.bpm << " BPM, " << seconds << " s";
            EXPECT_EQ (delay.getText (delay.convertTo0to1 (seconds), 100), caption()) << tempo.bpm << " BPM, " << seconds << " s";
        }

        for (const auto& division : syncDivisions)
        {
            // Starting from 0 gives an unreachable name a known value to leave unchanged. The
            // added space and the upper case, as in " X4", check that typed names are trimmed and
            // matched without regard to case.
            p.set ("delay", 0.0f);
            const auto typed = delay.getValueForText (juce::String (" ") + juce::String (division.name).toUpperCase());

            if (! tempo.reachable.contains (division.name))
            {
                EXPECT_EQ (typed, delay.getValue()) << tempo.bpm << " BPM, " << division.name << " lies beyond 2 s";
                continue;
            }

            delay.setValueNotifyingHost (typed);
            EXPECT_EQ (caption(), juce::String (division.name)) << tempo.bpm << " BPM, typed " << division.name;
            EXPECT_EQ (delay.getCurrentValueAsText(), juce::String (division.name)) << tempo.bpm << " BPM, typed " << division.name;
        }
    }

    // A division typed gives its own length where that selects it, else where its band begins.
    struct Typed { double bpm; const char* text; float seconds; };
    // At 240 BPM a whole note is 1 s. Four of them would fall into the band of x8, so x4 takes the
    // start of its own band, 1.125 s, and x8 likewise takes 1.5 s. Seconds and milliseconds can
    // still be typed while synced.
    for (const auto& c : { Typed { 120.0, "1/8", 0.25f }, Typed { 120.0, "1/1", 2.0f }, Typed { 90.0, "1/4", 2.0f / 3.0f },
                           Typed { 240.0, "x4", 1.125f }, Typed { 240.0, "x8", 1.5f }, Typed { 120.0, "0.3 s", 0.3f },
                           Typed { 120.0, "250 ms", 0.25f } })
    {
        followTempo (c.bpm);
        EXPECT_NEAR (delay.convertFrom0to1 (delay.getValueForText (c.text)), c.seconds, 1.0e-6f) << c.bpm << " BPM, " << c.text;
    }
}

TEST (Parameters, ValuesFromOutsideTheirRangesAreClamped)
{
    // Hosts send normalised values outside 0 to 1, with or without telling the listeners, and a
    // foreign or damaged project holds real values outside the ranges: each ends at the nearer end.
    struct Range { const char* id; float minimum, maximum; };
    const Range ranges[] = {
        { "balance", 0.0f, 1.0f }, { "delay", 0.0f, 2.0f }, { "feedback", 0.0f, 0.9f }, { "lfo", 0.0f, 1.0f },
        { "frequency", 0.0f, 5.0f }, { "mix", 0.0f, 1.0f }, { "sync", 0.0f, 1.0f }, { "bypass", 0.0f, 1.0f },
        { "presets", 1.0f, 10.0f },
    };

    enum class Way { notifyingHost, withoutNotifying, savedState };

    // The two host ways take a normalised value, while a saved state holds the real one, so both
    // are passed in. The state is a tree with a single PARAM child, packed by copyXmlToBinary into
    // the binary form that setStateInformation is given.
    const auto send = [] (PreparedProcessor& p, const char* id, Way way, float normalised, float real)
    {
        auto* parameter = p.processor.treeState.getParameter (id);

        if (way == Way::notifyingHost)
            parameter->setValueNotifyingHost (normalised);
        else if (way == Way::withoutNotifying)
            parameter->setValue (normalised);
        else
        {
            juce::XmlElement root ("TrevaskSettingsState");
            auto* child = root.createNewChildElement ("PARAM");
            child->setAttribute ("id", id);
            child->setAttribute ("value", (double) real);
            juce::MemoryBlock block;
            juce::AudioProcessor::copyXmlToBinary (root, block);
            p.processor.setStateInformation (block.getData(), (int) block.getSize());
        }
    };

    // What the parameter itself holds, which the audio path reads: a host that does not notify
    // leaves the tree's copy behind until the next notification.
    const auto stored = [] (PreparedProcessor& p, const char* id)
    {
        // Float and integer parameters are separate classes, each with its own get(). The second
        // cast is to a reference, so a parameter of neither kind throws instead of being read
        // through a null pointer.
        auto* parameter = p.processor.treeState.getParameter (id);

        if (auto* floatParameter = dynamic_cast<juce::AudioParameterFloat*> (parameter))
            return floatParameter->get();

        return (float) dynamic_cast<juce::AudioParameterInt&> (*parameter).get();
    };

    for (const auto& range : ranges)
    {
        for (const auto way : { Way::notifyingHost, Way::withoutNotifying, Way::savedState })
        {
            // Each pair says the same thing in both scales, once just outside the range and once
            // far outside. The sign of the normalised value tells which end is expected, so the
            // two halves of a pair must lie on the same side.
            const std::pair<float, float> outside[] = { { -1.0f, range.minimum - 5.0f }, { -1.0e9f, -1.0e9f },
                                                        { 2.0f, range.maximum + 5.0f },  { 1.0e9f, 1.0e9f } };

            for (const auto& [normalised, real] : outside)
            {
                // A new processor for each value starts from the defaults, so a clamped result
                // cannot be left over from the previous round.
                PreparedProcessor p;
                send (p, range.id, way, normalised, real);
                EXPECT_EQ (stored (p, range.id), normalised < 0.0f ? range.minimum : range.maximum)
                    << range.id << ", way " << (int) way << ", normalised " << normalised << ", real " << real;
            }
        }
    }
}

TEST (HostContract, IdentityMidiAndPrograms)
{
    PingPongDelayAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Trevask Ping Pong");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_TRUE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());

    // In LV2 a MIDI input would share its port with the time position, which Ardour then leaves
    // unfed on an audio track.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    PingPongDelayAudioProcessor lv2Processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    EXPECT_FALSE (lv2Processor.acceptsMidi());
    EXPECT_FALSE (lv2Processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getProgramName (1), "");
    EXPECT_EQ (processor.getProgramName (-1), "");

    // There is one program, so choosing index 3 must leave the current one at 0.
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
}

TEST (HostContract, MidiPassesThroughUnchanged)
{
    PreparedProcessor p;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);
    midi.addEvent (juce::MidiMessage::controllerEvent (2, 7, 64), 10);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    // processBlock is called directly so that the test keeps hold of the MIDI buffer and can look
    // at its events afterwards.
    p.processor.processBlock (buffer, midi);

    ASSERT_EQ (midi.getNumEvents(), 2);
    auto it = midi.begin();
    EXPECT_TRUE ((*it).getMessage().isNoteOn());
    EXPECT_EQ ((*it).samplePosition, 3);
    ++it;
    EXPECT_TRUE ((*it).getMessage().isController());
    EXPECT_EQ ((*it).samplePosition, 10);
}

TEST (HostContract, BusLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool accepted; };
    // Equal input and output are not enough, as the 5.1 row shows: the accepted rows are mono to
    // mono and stereo to stereo. A disabled bus on either side is refused as well.
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::quadraphonic(), Set::stereo(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
    };

    PingPongDelayAudioProcessor processor;

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (HostContract, TwoInstancesInterleavedSoundAsEachAlone)
{
    // Different rates, layouts, paths and settings, so that anything the two shared would show.
    struct Instance { double rate; int channels; float delay, lfo, frequency; };
    const Instance instances[] = { { 48000.0, 2, 0.01f, 0.3f, 3.0f },      // 480 samples: runs
                                   { 44100.0, 1, 0.0021f, 0.9f, 1.0f } };  // 92.6 samples: sample by sample
    constexpr int numSamples = 20000, blockSize = 256;

    const auto makeProcessor = [&] (const Instance& instance)
    {
        auto p = std::make_unique<PreparedProcessor> (instance.rate, instance.channels, blockSize);
        p->set ("delay", instance.delay);
        p->set ("lfo", instance.lfo);
        p->set ("frequency", instance.frequency);
        p->set ("balance", 0.6f);
        return p;
    };

    // The seed is the channel count, so the two calls for one instance return the same input.
    // Bursts of 100 samples in every 2000 leave room to hear the echoes.
    const auto makeInput = [] (int channels)
    {
        juce::AudioBuffer<float> input (channels, numSamples);
        juce::Random random (channels);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < numSamples; ++i)
                input.setSample (c, i, i % 2000 < 100 ? random.nextFloat() - 0.5f : 0.0f);

        return input;
    };

    std::vector<juce::AudioBuffer<float>> alone, interleaved;
    std::vector<std::unique_ptr<PreparedProcessor>> processors;

    for (const auto& instance : instances)
    {
        alone.push_back (makeInput (instance.channels));
        // The processor for the run on its own is a temporary and is gone after this line. Those
        // for the interleaved run are kept, because they have to exist side by side.
        makeProcessor (instance)->process (alone.back(), blockSize);

        interleaved.push_back (makeInput (instance.channels));
        processors.push_back (makeProcessor (instance));
    }

    juce::MidiBuffer midi;

    for (int start = 0; start < numSamples; start += blockSize)
    {
        for (size_t i = 0; i < processors.size(); ++i)
        {
            // The block refers to the samples inside interleaved[i] without copying them, so the
            // output lands in place. 78 blocks of 256 cover 19,968 samples, and the last block
            // holds the remaining 32.
            juce::AudioBuffer<float> block (interleaved[i].getArrayOfWritePointers(), interleaved[i].getNumChannels(),
                                            start, juce::jmin (blockSize, numSamples - start));
            processors[i]->processor.processBlock (block, midi);
        }
    }

    for (size_t i = 0; i < processors.size(); ++i)
    {
        SCOPED_TRACE ("instance " + std::to_string (i));
        // Two silent outputs would match too, so the run must have produced sound.
        EXPECT_GT (alone[i].getMagnitude (0, numSamples), 0.1f);
        expectBuffersEqual (interleaved[i], alone[i], 0.0f);
    }
}

TEST (HostContract, UnpreparedOrBadlyPreparedProcessorStaysSane)
{
    // What a faulty host may do: process before preparing, or prepare at a rate that is no rate.
    struct Case { const char* name; bool prepared; double rate; };
    const Case cases[] = {
        { "never prepared", false, 0.0 },
        { "0 Hz", true, 0.0 },
        { "negative", true, -48000.0 },
        { "NaN", true, std::numeric_limits<double>::quiet_NaN() },
        { "infinite", true, std::numeric_limits<double>::infinity() },
        { "1 Hz", true, 1.0 },
        { "a tiny fraction of a hertz", true, 1.0e-300 },
        { "a terahertz", true, 1.0e12 },
    };

    for (const auto& c : cases)
    {
        for (const auto channels : { 1, 2 })
        {
            SCOPED_TRACE (std::string (c.name) + (channels == 1 ? ", mono" : ", stereo"));
            PingPongDelayAudioProcessor processor;

            if (channels == 1)
            {
                ASSERT_TRUE (processor.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } }));
            }

            FixedTempoPlayHead playHead;
            processor.setPlayHead (&playHead);
            auto* delay = processor.treeState.getParameter ("delay");
            // With a delay of 5 ms the first echo falls inside the 20,000 samples at rates of up
            // to 4 MHz.
            delay->setValueNotifyingHost (delay->convertTo0to1 (0.005f));

            if (c.prepared)
            {
                // prepareToPlay does not itself update the rate and block size that AudioProcessor
                // reports, so they are set first, in the order a plug-in wrapper uses.
                processor.setRateAndBufferSizeDetails (c.rate, 512);
                processor.prepareToPlay (c.rate, 512);
            }

            // The default balance takes the right input, the only one in mono.
            auto buffer = makeImpulse (channels, 20000, { channels - 1 });
            juce::MidiBuffer midi;

            for (int start = 0; start < buffer.getNumSamples(); start += 512)
            {
                juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), channels, start, juce::jmin (512, buffer.getNumSamples() - start));
                processor.processBlock (block, midi);
            }

            for (int ch = 0; ch < channels; ++ch)
            {
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)) && std::abs (buffer.getSample (ch, i)) <= PingPongDelayAudioProcessor::outputGain)
                        << "channel " << ch << " sample " << i << ": " << buffer.getSample (ch, i);
                }
            }

            // Prepared at whatever rate it settled on, the effect echoes within 5 ms of that rate.
            if (c.prepared)
            {
                // The search begins at sample 1 because the default mix lets the dry impulse
                // through at sample 0, which would pass for an echo.
                EXPECT_GT (buffer.getMagnitude (channels - 1, 1, buffer.getNumSamples() - 1), 0.1f);
            }
        }
    }
}

//==============================================================================
TEST (PingPong, RightImpulseReturnsRightThenLeftThenRight)
{
    PreparedProcessor p (48000.0);
    p.set ("mix", 1.0f);
    p.set ("delay", 0.1f);   // 4800 samples
    const int d = 4800;

    // The impulse sits at sample 0 of the right input, the side the default balance takes. Four
    // delay times leave room for the returns at 4,800, 9,600 and 14,400 samples.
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

    // The buffer ends with the first echo, and the whole of it is one block.
    auto buffer = makeImpulse (2, d + 1, { 1 }, 0, 0.5f);
    p.process (buffer, d + 1);

    // The sweep: the phase advances by frequency / rate per sample, from 0 at preparation.
    float phase = 0.0f;

    // The phase is summed in float one step at a time, because a single multiplication could round
    // differently from a running sum. After 480 steps it is about 0.03 of a turn.
    for (int i = 0; i < d; ++i)
        phase += (1.0f / 48000.0f) * 3.0f;

    const auto sine = 0.5f + 0.5f * std::sin (6.2831855f * phase);
    // With the follower at 0, an lfo of 0.25 leaves three quarters of the sine. The sine is about
    // 0.594 here, so the centre is about 0.445 * 1100 + 200 = 690 Hz.
    const auto centre = (sine + (0.0f - sine) * 0.25f) * 1100.0f + 200.0f;

    // The band-pass: a bandwidth of a tenth of the centre, unity gain at the centre.
    const auto w0 = (double) centre * 2.0 * juce::MathConstants<double>::pi / 48000.0;
    // g is the tangent of half the bandwidth angle. At 690 Hz w0 is about 0.0903, which makes g
    // about 0.0045 and b0 nearly the same.
    const auto g = std::tan (w0 / 10.0 * 0.5);
    const auto b0 = (float) (g / (1.0 + g));

    ASSERT_GT (centre, 600.0f) << "a sweep far from its floor, so a wrong span or floor shows";
    // The band-pass gives b0 * 0.5, about 0.002, so half and half with the dry 0.5 is about 0.251,
    // and times 6 about 1.507. The feedback has no part in the first echo.
    EXPECT_FLOAT_EQ (buffer.getSample (1, d), (0.5f + (b0 * 0.5f - 0.5f) * 0.5f) * 6.0f);
}

TEST (PingPong, FeedbackZeroGivesOneEchoPerSideOnItsOwnSide)
{
    PreparedProcessor p;
    p.set ("mix", 1.0f);
    p.set ("feedback", 0.0f);
    // The default balance of 1 would drop the left input, which is the one carrying the impulse.
    p.set ("balance", 0.5f);
    p.set ("delay", 0.05f);   // 2400 samples
    const int d = 2400;

    auto buffer = makeImpulse (2, 3 * d, { 0 });
    p.process (buffer);

    EXPECT_GT (std::abs (buffer.getSample (0, d)), 0.1f);
    EXPECT_EQ (peakIn (buffer, 1, 0, 3 * d), 0.0f);
    // Nothing is fed back, but the band-pass still rings a little after the echo at d, so the
    // level here is held to a small bound and not to zero.
    EXPECT_LT (peakIn (buffer, 0, 2 * d - 5, 2 * d + 5), 1.0e-4f);
}

TEST (PingPong, BalanceWeightsTheDryInputs)
{
    // silentInputChannel is the input the balance shuts out: the left one at 1 and the right one
    // at 0. The impulse goes into that channel, so it must not come back anywhere.
    struct Case { float balance; int silentInputChannel; };

    for (const auto c : { Case { 1.0f, 0 }, Case { 0.0f, 1 } })
    {
        PreparedProcessor p;
        p.set ("balance", c.balance);
        p.set ("mix", 1.0f);
        p.set ("feedback", 0.0f);

        // One second covers the time of the first echo, 19,200 samples after the impulse. With mix
        // 1 the dry impulse is gone too, which allows the test for exact silence.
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
    // The noise would have left traces in the lines and moved the phase if the block had been
    // processed. Zeros here show that a zero delay skips the effect altogether instead of mixing
    // in an undelayed copy.
    EXPECT_EQ (p.processor.delayBuffer.getMagnitude (0, p.processor.delayBufferLength), 0.0f);
    EXPECT_EQ (p.processor.lfoPhase, 0.0f);
    EXPECT_EQ (p.processor.envelopeLevel, 0.0f);
}

TEST (PingPong, BypassLeavesBufferLinesAndToneStateUntouchedButRefreshesTexts)
{
    PreparedProcessor p;
    // The warm-up moves the write position and the phase away from their starting values, so a
    // bypass that reset them would be noticed as well as one that kept them running.
    auto warmUp = makeImpulse (2, 3000, { 0, 1 });
    p.process (warmUp);

    // This copies the samples, so the whole line can be compared later even though the processor
    // keeps using its own buffer.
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
    // The balance was changed while bypassed, and its text must show the new value all the same.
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
    // The empty buffer goes straight to processBlock, so the call takes place whatever the harness
    // does with a length of 0.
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

    // The play head has to be read even when there are no samples to process.
    EXPECT_STREQ (p.processor.readValueTexts().bpmText.c_str(), "140");
}

TEST (PingPong, PrepareClearsEchoesAndRestartsButKeepsTheFollower)
{
    PreparedProcessor p;
    auto buffer = makeImpulse (2, 30000, { 0, 1 });
    p.process (buffer);
    const auto level = p.processor.envelopeLevel;
    ASSERT_GT (level, 0.0f);

    // Preparing again at another rate resizes the lines to 5 * 96,000 + 1 samples, empties them
    // and restarts the position and the phase. The follower's level is the exception and carries
    // on from its old value.
    p.prepare (96000.0, 128);
    EXPECT_EQ (p.processor.delayBufferLength, 480001);
    EXPECT_EQ (p.processor.delayWritePosition, 0);
    EXPECT_EQ (p.processor.lfoPhase, 0.0f);
    EXPECT_EQ (p.processor.envelopeLevel, level);
    EXPECT_EQ (p.processor.delayBuffer.getMagnitude (0, p.processor.delayBufferLength), 0.0f);
}

TEST (PingPong, LineLengthIsFiveSecondsAndOneSample)
{
    // 48,000 * 5 + 1 = 240,001. The extra slot means that a delay of the full 5 s, 240,000
    // samples, reads the slot next to the write position and not the one being written.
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

// The rows list the settings as balance, delay, feedback, lfo, frequency and mix, followed by sync
// and tempo in the synced rows. settingsPerBlock must hold at least one entry, because the test
// takes the block number modulo its size. Rows that name no signal get noise bursts.
struct RecipeCase
{
    double sampleRate;
    int numChannels;
    std::vector<ReferencePingPong::Settings> settingsPerBlock;   // used in turn, one block each
    int numSamples;
    int blockSize;
    RecipeSignal signal = RecipeSignal::noiseBursts;
};

// The noise draws from random only inside its bursts, 200 of every 3000 samples, so the result
// depends on being called channel by channel in sample order. The impulses come every 7,919
// samples, with the right channel 3,000 samples behind the left. The sines differ in pitch and
// level between the channels, so swapped sides would show.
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
        // The settings repeat in turn: with three of them, block 3 uses the first again. With one,
        // each block sets the same values.
        const auto& settings = c.settingsPerBlock[(size_t) block % c.settingsPerBlock.size()];
        p.set ("balance", settings.balance);
        p.set ("delay", settings.delay);
        p.set ("feedback", settings.feedback);
        p.set ("lfo", settings.lfo);
        p.set ("frequency", settings.frequency);
        p.set ("mix", settings.mix);
        p.set ("sync", settings.sync ? 1.0f : 0.0f);
        // The tempo goes through the play head for the processor, while the recipe takes it from
        // settings, so both have to come from the same entry before the block runs.
        p.playHead.bpm = settings.bpm;

        const auto length = juce::jmin (c.blockSize, c.numSamples - start);
        // Both blocks refer into the full buffers, so the results are collected in actual and
        // expected without copying. The last block takes what is left.
        juce::AudioBuffer<float> actualBlock (actual.getArrayOfWritePointers(), c.numChannels, start, length);
        juce::AudioBuffer<float> expectedBlock (expected.getArrayOfWritePointers(), c.numChannels, start, length);
        p.processor.processBlock (actualBlock, midi);
        reference.process (expectedBlock, settings);
    }

    float largest = 0.0f;

    for (int ch = 0; ch < c.numChannels; ++ch)
        for (int i = 0; i < c.numSamples; ++i)
            largest = std::max (largest, std::abs (actual.getSample (ch, i) - expected.getSample (ch, i)));

    // The bound allows small rounding differences. The recipe's band-pass uses the library's tan
    // and cos, and the engine's own coefficients may be a neighbouring float, as
    // CoefficientsMatchTheFrameworksDesign allows.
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

//==============================================================================
TEST (ToneStage, FollowsTheSineWhenLfoIsZero)
{
    PreparedProcessor p (48000.0);
    p.set ("lfo", 0.0f);
    p.set ("frequency", 2.0f);
    p.set ("mix", 1.0f);
    // The delay must not be 0, because that would freeze the tone stage and the centre would not
    // move.
    p.set ("delay", 0.001f);

    auto buffer = makeImpulse (2, 1, { 0 });
    p.process (buffer);
    // The sine stands at 0.5 here, so the centre is 0.5 * 1100 + 200 = 750 Hz. One sample is
    // enough, since the centre is worked out before the phase moves on.
    EXPECT_FLOAT_EQ (p.processor.filterFrequency, 750.0f);   // phase 0: the middle of the sweep

    juce::AudioBuffer<float> quarter (2, 6000);   // a quarter of a 2 Hz cycle
    quarter.clear();
    p.process (quarter);
    // The last sample is designed at phase 6000 / 24,000 = 0.25, where the sine reaches 1 and the
    // centre 1300 Hz. The phase has advanced once more by the end, hence 6001 below.
    EXPECT_NEAR (p.processor.filterFrequency, 1300.0f, 0.5f);
    EXPECT_NEAR (p.processor.lfoPhase, 6001.0f / 24000.0f, 1.0e-4f);
}

TEST (ToneStage, BothFiltersShareOneCentreSteeredByTheLeftSide)
{
    PreparedProcessor p;
    // With lfo at 1 the centre follows the level alone and the sine drops out. Feedback 0 keeps
    // the right echo from crossing over to the left side, which steers the level.
    p.set ("lfo", 1.0f);
    p.set ("mix", 1.0f);
    p.set ("balance", 1.0f);   // only the right input reaches the lines
    p.set ("feedback", 0.0f);
    p.set ("delay", 0.001f);

    auto buffer = makeImpulse (2, 4000, { 1 }, 0, 1.0f);
    p.process (buffer);

    // The right echo never reaches the follower: the level stays 0 and the centre at 200 Hz.
    EXPECT_EQ (p.processor.envelopeLevel, 0.0f);
    EXPECT_FLOAT_EQ (p.processor.filterFrequency, 200.0f);
    // Both sides must carry the same coefficients although only the right one had a signal.
    EXPECT_EQ (p.processor.filters[0].b0, p.processor.filters[1].b0);
    EXPECT_EQ (p.processor.filters[0].a1, p.processor.filters[1].a1);
}

// Sines at a table of frequencies through one section tuned to 1 kHz: unity at the centre,
// -3 dB at the band edges (a tenth of the centre wide), and strong rejection far away.
TEST (ToneStage, BandPassResponse)
{
    struct Case { double frequency; double lowestDb, highestDb; };
    // The band edges multiply to the square of the centre and lie a tenth of it apart, which gives
    // 1000 * (1.00125 - 0.05) = 951.25 Hz and 1051.25 Hz. Half power is -3.01 dB, in the middle of
    // the range allowed there.
    const Case cases[] = {
        { 1000.0, -0.1, 0.1 },
        { 1000.0 * (std::sqrt (1.0 + 0.0025) - 0.05), -3.4, -2.6 },
        { 1000.0 * (std::sqrt (1.0 + 0.0025) + 0.05), -3.4, -2.6 },
        { 100.0, -60.0, -35.0 },
        { 10000.0, -60.0, -35.0 },
    };

    const double rate = 48000.0;
    const auto coefficients = ToneCoefficients::makeBandPass (1000.0, rate);

    for (const auto& c : cases)
    {
        // A new filter for each frequency starts without the ringing of the previous one.
        ToneFilter filter;
        coefficients.applyTo (filter);
        double peak = 0.0;

        // The sine runs for two seconds, and the peak is taken from the second one, when the
        // ringing from the start has died away.
        for (int i = 0; i < 96000; ++i)
        {
            const auto out = filter.processSample ((float) std::sin (2.0 * juce::MathConstants<double>::pi * c.frequency * i / rate));

            if (i > 48000)
                peak = std::max (peak, (double) std::abs (out));
        }

        const auto gainDb = juce::Decibels::gainToDecibels (peak, -200.0);
        EXPECT_GE (gainDb, c.lowestDb) << c.frequency << " Hz";
        EXPECT_LE (gainDb, c.highestDb) << c.frequency << " Hz";
    }
}

TEST (ToneStage, RunDesignEqualsTheDesignSampleBySample)
{
    // In every instruction set this processor runs, a run's design must be the per-sample design
    // bit for bit, and must refuse what only the library's functions can take.
    constexpr int count = ToneSweep::longestRun;
    juce::Random random (7);
    // The sets this processor can run are looped over below, and those it cannot are reported at
    // the end.
    const InstructionSetsToCheck sets { InstructionSet::baseline, InstructionSet::avx2, InstructionSet::avx512 };

    for (const auto rate : { 8000.0, 48000.0, 384000.0 })
    {
        const auto radiansPerHertz = 6.283185307179586 / rate;
        float envelope[count], argument[count];

        for (int j = 0; j < count; ++j)
        {
            envelope[j] = random.nextFloat() * (rate < 10000.0 ? 0.3f : 3.0f);
            argument[j] = random.nextFloat() * 6.2831855f;
        }

        // Both ends of a full turn belong to the accepted range. 6.3, just past the turn, is among
        // the refused arguments further down.
        argument[0] = 0.0f;
        argument[count - 1] = 6.2831855f;

        for (const auto set : sets.runHere)
        {
            float centre[count], b0[count], a1[count], a2[count];
            ASSERT_TRUE (ToneSweep::designRun (set, envelope, argument, count, 0.7f, radiansPerHertz, centre, b0, a1, a2)) << rate;

            for (int j = 0; j < count; ++j)
            {
                // The expected values come from the single-sample functions in the order the audio
                // path would need them: sine, centre, then coefficients. They are compared with
                // ASSERT_EQ because a run and single samples must be interchangeable.
                const auto sine = 0.5f + 0.5f * FastMath::sinOfTurn (argument[j]);
                const auto expectedCentre = ToneSweep::centreFrequency (sine, envelope[j], 0.7f);
                const auto expected = ToneCoefficients::makeBandPassAtAngle (expectedCentre * radiansPerHertz);
                ASSERT_EQ (centre[j], expectedCentre) << rate << " " << (int) set << " " << j;
                ASSERT_EQ (b0[j], expected.b0) << rate << " " << (int) set << " " << j;
                ASSERT_EQ (a1[j], expected.a1) << rate << " " << (int) set << " " << j;
                ASSERT_EQ (a2[j], expected.a2) << rate << " " << (int) set << " " << j;
                // b1 is zero and b2 is the negative of b0, which is why a run hands back just b0,
                // a1 and a2.
                ASSERT_EQ (expected.b1, 0.0f);
                ASSERT_EQ (expected.b2, -expected.b0);
            }
        }
    }

    struct Refused { const char* name; float envelope, argument; };
    const Refused refused[] = {
        { "centre above Nyquist", 20.0f, 1.0f },
        { "argument past a turn", 0.5f, 6.3f },
        { "negative argument", 0.5f, -0.1f },
        { "non-finite level", std::numeric_limits<float>::quiet_NaN(), 1.0f },
    };

    for (const auto& r : refused)
    {
        // The unusual value sits in the middle between two ordinary ones, so looking at the first
        // or last element would not be enough to refuse the run. The first row asks for 20 * 1100
        // + 200 = 22,200 Hz at a rate of 1000 Hz.
        float envelope[3] { 0.1f, r.envelope, 0.1f }, argument[3] { 1.0f, r.argument, 1.0f }, out[4][3];
        EXPECT_FALSE (ToneSweep::designRun (InstructionSets::widest(), envelope, argument, 3, 1.0f, 6.283185307179586 / 1000.0,
                                            out[0], out[1], out[2], out[3])) << r.name;
    }

    // The skip comes last, so the sets that can run here have been checked by then, and the
    // message names the others.
    if (! sets.notRunHere.empty())
        GTEST_SKIP() << sets.notRunHere;
}

TEST (ToneStage, CoefficientsMatchTheFrameworksDesign)
{
    // The framework's band-pass from the library's tan and cos, as the recipe makes it.
    const auto framework = [] (double w0)
    {
        // The cap keeps half the angle below pi / 2, where the tangent has its pole. The 1 MHz
        // centre needs it: at a rate of 8 kHz w0 / 10 is about 78.5.
        const auto g = std::tan (std::min (w0 / 10.0, 3.1101767270538954) * 0.5);
        // The constructor takes b0, b1, b2, a0, a1 and a2 and divides by a0. What remains is five
        // numbers, so index 3 below is a1 and index 4 is a2.
        return juce::IIRCoefficients (g, 0.0, -g, 1.0 + g, -2.0 * std::cos (w0), 1.0 - g);
    };

    // Equal, or the neighbouring float where the exact value lies next to a rounding boundary.
    // Near zero (a1 at a quarter of the sample rate) the floats are too close together to count
    // steps: there both are the cosine of pi / 2, zero to within 1e-16.
    const auto withinOneStep = [] (float ours, float theirs)
    {
        return ours == theirs || std::nextafter (ours, theirs) == theirs || std::abs (ours - theirs) < 1.0e-15f;
    };

    juce::Random random (11);
    std::int64_t compared = 0, equal = 0;

    for (const auto rate : { 8000.0, 44100.0, 48000.0, 96000.0, 384000.0 })
    {
        // The fixed centres are the floor, middle and top of the sweep, then points where the
        // arithmetic is delicate: a quarter of the rate, where the cosine passes zero, half the
        // rate, and a centre far beyond it. The random ones cover 200 to 2200 Hz.
        std::vector<double> centres { 200.0, 750.0, 1300.0, 5000.0, rate / 4.0, rate / 2.0, 1.0e6 };

        for (int i = 0; i < 200000; ++i)
            centres.push_back (200.0 + 2000.0 * random.nextDouble());

        for (const auto centre : centres)
        {
            const auto w0 = centre * (6.283185307179586 / rate);
            const auto ours = ToneCoefficients::makeBandPassAtAngle (w0);
            const auto theirs = framework (w0);

            ASSERT_TRUE (withinOneStep (ours.b0, theirs.coefficients[0])) << centre << " Hz at " << rate;
            ASSERT_EQ (ours.b1, theirs.coefficients[1]);
            ASSERT_TRUE (withinOneStep (ours.b2, theirs.coefficients[2]));
            ASSERT_TRUE (withinOneStep (ours.a1, theirs.coefficients[3])) << centre << " Hz at " << rate;
            ASSERT_TRUE (withinOneStep (ours.a2, theirs.coefficients[4])) << centre << " Hz at " << rate;

            ++compared;
            equal += ours.b0 == theirs.coefficients[0] && ours.a1 == theirs.coefficients[3] && ours.a2 == theirs.coefficients[4] ? 1 : 0;
        }
    }

    // About a million designs are compared, 200,007 at each of the five rates, so roughly 100 may
    // differ by one float step in b0, a1 or a2.
    EXPECT_GE ((double) equal / (double) compared, 0.9999) << equal << " of " << compared;
}

TEST (ToneStage, FilterMatchesTheFrameworksFilterBitForBit)
{
    juce::IIRFilter framework;
    ToneFilter ours;
    juce::Random random (3);

    for (int i = 0; i < 20000; ++i)
    {
        // The centre jumps at each sample while both filters keep their state, which is harder
        // than the slow sweep. A filter that stored its history in another form could agree at a
        // fixed centre and still drift apart here.
        const auto centre = 200.0 + 1100.0 * random.nextDouble();
        const auto c = ToneCoefficients::makeBandPass (centre, 44100.0);
        c.applyTo (ours);
        // The coefficients are already divided by a0, so 1.0 is passed for it and the framework's
        // own division leaves them as they are.
        framework.setCoefficients (juce::IIRCoefficients (c.b0, c.b1, c.b2, 1.0, c.a1, c.a2));

        const auto in = i % 500 < 50 ? random.nextFloat() - 0.5f : 0.0f;
        ASSERT_EQ (ours.processSample (in), framework.processSingleSampleRaw (in)) << i;
    }
}

//==============================================================================
struct SyncCase { double bpm; float delay; const char* name; float seconds; };

class TempoSync  : public testing::TestWithParam<SyncCase> {};

// Checks the caption and the sound together, so the name shown and the time heard cannot disagree.
// Mix 1 removes the dry impulse and feedback 0 the later echoes, which leaves the first echo as
// the highest peak. For 60 BPM and 0.3 s a whole note is 4 s and 1/16 reaches up to 0.375 s, so
// the echo must come after 0.25 s, at sample 12,000.
TEST_P (TempoSync, PicksTheDivisionAndItsLength)
{
    const auto c = GetParam();
    PreparedProcessor p (48000.0);
    p.playHead.bpm = c.bpm;
    p.set ("sync", 1.0f);
    p.set ("delay", c.delay);
    p.set ("mix", 1.0f);
    p.set ("feedback", 0.0f);

    const auto expectedSamples = juce::roundToInt (c.seconds * 48000.0f);
    auto buffer = makeImpulse (2, expectedSamples + 100, { 1 });
    p.process (buffer, 1024);

    EXPECT_STREQ (p.processor.readValueTexts().delayText.c_str(), c.name);
    EXPECT_EQ (indexOfPeak (buffer, 1, 0, buffer.getNumSamples()), expectedSamples);
}

// A "1/4" lasts one beat at every tempo; at 120 BPM the whole note is 2 s.
INSTANTIATE_TEST_SUITE_P (Engine, TempoSync, testing::Values (
    SyncCase { 120.0, 0.0f,  "1/32", 0.0625f }, SyncCase { 120.0, 0.09f, "1/32", 0.0625f },
    SyncCase { 120.0, 0.1f,  "1/16", 0.125f },  SyncCase { 120.0, 0.2f,  "1/8",  0.25f },
    SyncCase { 120.0, 0.4f,  "1/4",  0.5f },    SyncCase { 120.0, 1.0f,  "1/2",  1.0f },
    SyncCase { 120.0, 1.6f,  "1/1",  2.0f },    SyncCase { 120.0, 2.0f,  "1/1",  2.0f },
    SyncCase { 60.0,  0.3f,  "1/16", 0.25f },   SyncCase { 60.0,  0.4f,  "1/8",  0.5f },
    SyncCase { 60.0,  1.0f,  "1/4",  1.0f },    SyncCase { 60.0,  2.0f,  "1/2",  2.0f },    SyncCase { 240.0, 0.4f,  "1/2",  0.5f },
    SyncCase { 240.0, 1.0f,  "1/1",  1.0f },    SyncCase { 240.0, 1.2f,  "x4",   4.0f },
    SyncCase { 240.0, 2.0f,  "x8",   5.0f }      // 8 s would outgrow the line: it stops at the line's end
));

TEST (TempoSyncTable, RowsAndThresholds)
{
    // W = 2 s (120 BPM): every threshold and time of the table in one place.
    struct Row { float justBelow, atThreshold; const char* name; const char* next; };
    // A delay equal to a threshold already belongs to the next division. Up to 1/1 the thresholds
    // lie midway between neighbours: 1/4 is 0.5 s and 1/2 is 1 s, so 0.75 s parts them. The band
    // of 1/1 ends earlier, at 1.125 whole notes or 2.25 s, which brings x4 and x8 nearer to the
    // delay's range.
    const Row rows[] = {
        { 0.0937f, 0.09375f, "1/32", "1/16" }, { 0.1874f, 0.1875f, "1/16", "1/8" },
        { 0.3749f, 0.375f,   "1/8",  "1/4" },  { 0.7499f, 0.75f,   "1/4",  "1/2" },
        { 1.4999f, 1.5f,     "1/2",  "1/1" },  { 2.2499f, 2.25f,   "1/1",  "x4" },
        { 2.9999f, 3.0f,     "x4",   "x8" },   { 11.999f, 12.0f,   "x8",   "x16" },
        { 23.999f, 24.0f,    "x16",  "x32" },
    };

    for (const auto& row : rows)
    {
        EXPECT_STREQ (syncDivisions[findSyncDivision (row.justBelow, 2.0f)].name, row.name);
        EXPECT_STREQ (syncDivisions[findSyncDivision (row.atThreshold, 2.0f)].name, row.next);
    }

    // With a whole note of 0 s each threshold is 0 as well, so the delay lies past them all and
    // the last row is chosen.
    EXPECT_STREQ (syncDivisions[findSyncDivision (0.4f, 0.0f)].name, "x32");
}

TEST (TempoSyncTable, EveryDivisionHasADelayThatSelectsIt)
{
    // What a typed division name becomes: its own length where that picks it, so switching sync off
    // keeps the time heard; x4, x8 and x16 lie past their bands and take where the band begins.
    for (const auto bpm : { 1.0f, 35.0f, 90.0f, 120.0f, 240.0f, 999.0f })
    {
        // Four beats of 60 / BPM seconds each.
        const auto wholeNote = 240.0f / bpm;

        for (std::size_t index = 0; index < syncDivisions.size(); ++index)
        {
            const auto delay = delaySelectingSyncDivision (index, wholeNote);
            // Indices 6 to 8 are x4, x8 and x16. Their own lengths overshoot: 16 whole notes lie
            // past the limit of 12 and would select x32. They therefore take the threshold of the
            // row before, which is where their band begins. x32 at index 9 has no upper limit, so
            // its own length selects it.
            const auto ownLength = index < 6 || index == 9;
            EXPECT_EQ (findSyncDivision (delay, wholeNote), index) << bpm << " BPM, " << syncDivisions[index].name;
            EXPECT_EQ (delay, wholeNote * (ownLength ? syncDivisions[index].timeFactor : syncDivisions[index - 1].thresholdFactor))
                << bpm << " BPM, " << syncDivisions[index].name;
        }
    }
}

TEST (TempoSync, BadOrMissingTempoKeepsTheLastGoodOne)
{
    PreparedProcessor p;
    juce::AudioBuffer<float> buffer (2, 16);
    buffer.clear();

    const auto bpmText = [&] { return std::string (p.processor.readValueTexts().bpmText.c_str()); };

    p.process (buffer);
    EXPECT_EQ (bpmText(), "120");

    // The text is cut off, not rounded: 99.9 reads as 99.
    p.playHead.bpm = 99.9;
    p.process (buffer);
    EXPECT_EQ (bpmText(), "99");

    for (const auto bad : { 0.0, -10.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        p.playHead.bpm = bad;
        p.process (buffer);
        EXPECT_EQ (bpmText(), "99");
    }

    // A position without a tempo falls back to 120, while an unusable number, no position or no
    // play head keeps the last tempo. The tempo is set to 140 before the latter two are tried, so
    // that keeping it can be told from falling back.
    p.playHead.bpm = {};   // a position without a tempo
    p.process (buffer);
    EXPECT_EQ (bpmText(), "120");

    p.playHead.bpm = 140.0;
    p.process (buffer);
    p.playHead.reportsPosition = false;
    p.process (buffer);
    EXPECT_EQ (bpmText(), "140");

    p.processor.setPlayHead (nullptr);
    p.process (buffer);
    EXPECT_EQ (bpmText(), "140");
}

//==============================================================================
TEST (ValueTexts, FormatLikePrintfFixedSixDecimals)
{
    juce::Random random (11);
    std::vector<float> values { 0.0f, 0.4f, 0.7f, 0.9f, 1.0f, 2.0f, 5.0f, 0.0000005f, 0.0000015f, 0.1234565f,
                                1.9999995f, 123456.789f, -0.25f, -0.0f, 1.0e-30f, 9999999.0f };

    // Even rounds draw values below 5, where the parameters' own ranges lie, and odd rounds values
    // below 2000, which have more digits before the point.
    for (int i = 0; i < 20000; ++i)
        values.push_back (random.nextFloat() * (i % 2 == 0 ? 5.0f : 2000.0f));

    for (const auto value : values)
    {
        char expected[64];
        // printf sets the standard here, so each float is widened to double as it would be in an
        // ordinary call and both sides round the same exact value.
        std::snprintf (expected, sizeof (expected), "%f", (double) value);
        ValueText text;
        formatSixDecimals (value, text);
        ASSERT_STREQ (text.c_str(), expected) << value;
    }
}

TEST (ValueTexts, IntegersAndOutOfRangeValues)
{
    const std::pair<std::int64_t, const char*> integers[] = { { 0, "0" }, { 120, "120" }, { -5, "-5" }, { 999, "999" } };

    for (const auto& [value, expected] : integers)
    {
        ValueText text;
        formatInteger (value, text);
        EXPECT_STREQ (text.c_str(), expected);
    }

    // 1.0e7f itself is already refused, while 9999999.0f is still formatted in the test above. The
    // dash takes the place of digits for NaN and infinity too.
    for (const auto tooLarge : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1.0e7f, -3.0e9f })
    {
        ValueText text;
        formatSixDecimals (tooLarge, text);
        EXPECT_STREQ (text.c_str(), "-") << tooLarge;
    }
}

TEST (ValueTexts, FollowTheParametersWithoutAudio)
{
    // Hosts often stop calling processBlock while the transport is stopped; the texts must not wait.
    PreparedProcessor p;

    auto texts = p.processor.readValueTexts();
    EXPECT_STREQ (texts.bpmText.c_str(), "") << "no tempo before a host reported one";
    EXPECT_STREQ (texts.balanceText.c_str(), "1.000000");
    EXPECT_STREQ (texts.delayText.c_str(), "0.400000");
    EXPECT_STREQ (texts.feedbackText.c_str(), "0.700000");
    EXPECT_STREQ (texts.lfoText.c_str(), "0.800000");
    EXPECT_STREQ (texts.frequencyText.c_str(), "2.000000");
    EXPECT_STREQ (texts.mixText.c_str(), "0.500000");

    p.set ("mix", 0.25f);
    EXPECT_STREQ (p.processor.readValueTexts().mixText.c_str(), "0.250000");

    p.set ("sync", 1.0f);
    // No block has been processed, so no host tempo is known, yet the caption must switch to a
    // division as soon as sync is on.
    EXPECT_STREQ (p.processor.readValueTexts().delayText.c_str(), "1/4");

    juce::AudioBuffer<float> buffer (2, 32);
    buffer.clear();
    // The new tempo shows only once a block has run, which is why the texts are read again after
    // the call below.
    p.playHead.bpm = 90.0;
    p.process (buffer);
    texts = p.processor.readValueTexts();
    EXPECT_STREQ (texts.bpmText.c_str(), "90");
    EXPECT_STREQ (texts.delayText.c_str(), "1/8") << "0.4 s at 90 BPM is nearest an eighth";
}

//==============================================================================
TEST (Switches, AgreeWithTheirParametersAtEveryNormalisedValue)
{
    // 0.5 is where a float comparison and the parameter's own rounding could part.
    std::vector<float> values { 0.5f, std::nextafter (0.5f, 0.0f), std::nextafter (0.5f, 1.0f), -1.0f, 2.0f };

    for (int i = 0; i <= 1000; ++i)
        values.push_back ((float) i / 1000.0f);

    PreparedProcessor p;
    auto& bypass = *dynamic_cast<juce::AudioParameterInt*> (p.processor.treeState.getParameter ("bypass"));
    auto& sync = *dynamic_cast<juce::AudioParameterInt*> (p.processor.treeState.getParameter ("sync"));

    for (const auto value : values)
    {
        bypass.setValueNotifyingHost (value);
        // The two switches receive opposite values, so a flag connected to the wrong parameter
        // would show wherever the two round differently.
        sync.setValueNotifyingHost (1.0f - value);
        // No block runs in this loop, so the flags have to follow through the parameters'
        // notifications alone.
        ASSERT_EQ (p.processor.bypassed.load(), bypass.get() != 0) << value;
        ASSERT_EQ (p.processor.syncEnabled.load(), sync.get() != 0) << value;
    }

    // 0.5 rounds up to on. Saving must not bring the unrounded value back into the parameter and
    // flip it.
    bypass.setValueNotifyingHost (0.5f);
    ASSERT_EQ (bypass.get(), 1);
    juce::MemoryBlock saved;
    p.processor.getStateInformation (saved);
    EXPECT_EQ (bypass.get(), 1) << "a save must not turn the switch off";
    EXPECT_TRUE (p.processor.bypassed.load());
}

TEST (Switches, EveryReaderTakesAHostsHalfwayValueAsOn)
{
    // VST3 reads a two-step parameter as on from a normalised 0.5 up, as the framework's own bypass
    // test does: the plug-in must not process as off what the host shows as on, however the value came.
    enum class Way { notifyingHost, withoutNotifying, typedText, restoredState };

    // Each way ends in the same parameter but takes another path: with listeners told, without
    // them, through the text reader, or from a saved state that holds just this one parameter.
    const auto send = [] (PreparedProcessor& p, const char* id, Way way, float value)
    {
        auto& parameter = *p.processor.treeState.getParameter (id);

        if (way == Way::notifyingHost)
            parameter.setValueNotifyingHost (value);
        else if (way == Way::withoutNotifying)
            parameter.setValue (value);
        else if (way == Way::typedText)
            parameter.setValueNotifyingHost (parameter.getValueForText (juce::String (value)));
        else
        {
            juce::XmlElement root ("TrevaskSettingsState");
            auto* child = root.createNewChildElement ("PARAM");
            child->setAttribute ("id", id);
            child->setAttribute ("value", (double) value);   // a 0 to 1 switch: real and normalised agree
            juce::MemoryBlock block;
            juce::AudioProcessor::copyXmlToBinary (root, block);
            p.processor.setStateInformation (block.getData(), (int) block.getSize());
        }
    };

    // At 8 kHz and 120 BPM a click echoes after 0.4 s (3,200 samples) unsynced and after a "1/4",
    // 0.5 s (4,000 samples), synced; a bypassed block is its input, unchanged.
    const auto processingReadsOn = [] (PreparedProcessor& p, const std::string& id)
    {
        // 4,100 samples hold the echo at either time. For sync the position of the peak gives the
        // answer. For bypass the whole buffer is compared with the input, and with mix 1 a running
        // effect would have removed the dry impulse, so it could not match.
        auto buffer = makeImpulse (2, 4100, { 1 });
        const juce::AudioBuffer<float> input (buffer);
        p.process (buffer);

        if (id == "sync")
            return indexOfPeak (buffer, 1, 0, buffer.getNumSamples()) == 4000;

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (buffer.getSample (c, i) != input.getSample (c, i))
                    return false;

        return true;
    };

    const auto savedValue = [] (PreparedProcessor& p, const char* id)
    {
        // The state is read back from the same binary form a host would store, so this sees what a
        // project would really contain.
        juce::MemoryBlock block;
        p.processor.getStateInformation (block);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        return xml->getChildByAttribute ("id", id)->getStringAttribute ("value");
    };

    for (const auto* id : { "bypass", "sync" })
    {
        for (const auto way : { Way::notifyingHost, Way::withoutNotifying, Way::typedText, Way::restoredState })
        {
            for (const auto value : { 0.49f, 0.5f, 0.51f })
            {
                PreparedProcessor p (8000.0);
                p.set ("mix", 1.0f);
                p.set ("feedback", 0.0f);
                auto& parameter = *p.processor.treeState.getParameter (id);
                const auto on = value >= 0.5f;
                const auto mirror = [&] { return (id == std::string ("bypass") ? p.processor.bypassed : p.processor.syncEnabled).load(); };

                send (p, id, way, value);
                const auto where = std::string (id) + ", way " + std::to_string ((int) way) + ", value " + std::to_string (value);

                EXPECT_EQ (parameter.getValue() >= 0.5f, on) << where;
                EXPECT_EQ (parameter.getCurrentValueAsText(), juce::String (on ? "On" : "Off")) << where;
                // This check has to come before the one on the flag. It runs the audio that lets
                // the processor notice a value set without notification, and until then the flag
                // may still hold the old state.
                EXPECT_EQ (processingReadsOn (p, id), on) << where;
                EXPECT_EQ (mirror(), on) << where;

                // The saved tree learns of a change only through a notification.
                if (way != Way::withoutNotifying)
                {
                    // The saved value is the rounded one: 0.49 is stored as 0.0 and 0.51 as 1.0.
                    EXPECT_EQ (savedValue (p, id), juce::String (on ? "1.0" : "0.0")) << where;
                }
            }
        }
    }
}

TEST (Switches, FollowTheirParametersFromTheNextBlock)
{
    PreparedProcessor p;
    juce::AudioBuffer<float> buffer (2, 16);
    buffer.clear();

    p.set ("bypass", 1.0f);
    // The flag is already right before a block has run, because p.set informs the listeners.
    EXPECT_TRUE (p.processor.bypassed.load());
    p.set ("sync", 1.0f);
    EXPECT_TRUE (p.processor.syncEnabled.load());

    // A host that writes the value without telling listeners is still followed at the next block.
    p.processor.treeState.getParameter ("bypass")->setValue (0.0f);
    // setValue informs no listener, so the processor has to compare its flag with the parameter at
    // the start of processing.
    p.process (buffer);
    EXPECT_FALSE (p.processor.bypassed.load());
}

TEST (Switches, EditorChangesReachTheParametersInsideAGesture)
{
    // Writes both kinds of callback into one list, so their order can be checked and not just
    // their number. A host records a change as one automation move when the value arrives between
    // the begin and the end of the gesture.
    struct GestureRecorder  : public juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float value) override  { events.push_back ("value " + std::to_string (value)); }
        void parameterGestureChanged (int, bool starting) override  { events.push_back (starting ? "begin" : "end"); }
        std::vector<std::string> events;
    };

    PreparedProcessor p;
    GestureRecorder recorder;
    auto* bypass = p.processor.treeState.getParameter ("bypass");
    bypass->addListener (&recorder);

    p.processor.setBypassedFromEditor (true);
    EXPECT_TRUE (p.processor.bypassed.load());
    EXPECT_EQ (p.get ("bypass"), 1.0f);
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "begin", "value 1.000000", "end" }));
    // The recorder is destroyed before the processor at the end of the test, so it is taken off
    // the parameter first and no dangling pointer remains.
    bypass->removeListener (&recorder);

    p.processor.setSyncEnabledFromEditor (true);
    EXPECT_EQ (p.get ("sync"), 1.0f);
    p.processor.setPresetIndexFromEditor (5);
    EXPECT_EQ (p.get ("presets"), 5.0f);
    EXPECT_EQ (p.processor.presetIndex.load(), 5);
}

TEST (Switches, PrepareRefreshesTheMirrors)
{
    PreparedProcessor p;
    p.processor.treeState.getParameter ("bypass")->setValue (1.0f);
    p.processor.treeState.getParameter ("sync")->setValue (1.0f);
    // Preset 4 of 1 to 10 is (4 - 1) / 9 = 0.333 when normalised, which is the scale setValue
    // takes. As no listener hears of these three changes, preparing has to fetch them itself.
    p.processor.treeState.getParameter ("presets")->setValue (p.processor.treeState.getParameter ("presets")->convertTo0to1 (4.0f));
    p.prepare (44100.0, 256);

    EXPECT_TRUE (p.processor.bypassed.load());
    EXPECT_TRUE (p.processor.syncEnabled.load());
    EXPECT_EQ (p.processor.presetIndex.load(), 4);
}

//==============================================================================
TEST (TailLength, CoversSixtyDecibelsOfEchoes)
{
    // The tail is the delay time multiplied by one plus the number of feedback passes until the
    // level is below a thousandth, which is 60 dB. For 0.9 that takes 66 passes: 0.9^65 is about
    // 0.00106 and 0.9^66 about 0.00096. The mix matters only when it is 0, so 0.001 still gives
    // the full length.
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
        // No block has run, so the synced row relies on the tempo assumed before a host reports
        // one.
        EXPECT_NEAR (p.processor.getTailLengthSeconds(), c.expected, 1.0e-5) << c.delay << " " << c.feedback;
    }
}

//==============================================================================
TEST (Robustness, NonFiniteInputDoesNotPoisonTheEffect)
{
    PreparedProcessor p;
    p.set ("delay", 0.01f);   // 480 samples

    // The block is shorter than the delay, so a bad value stored in the line would not come back
    // until the second call, at its sample 234 for the NaN. The infinity is on the left side only.
    auto buffer = makeImpulse (2, 256, { 0, 1 }, 10, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (0, 20, std::numeric_limits<float>::infinity());
    p.process (buffer);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));

    // One delay time later an impulse echoes normally and nothing non-finite is left anywhere.
    auto after = makeImpulse (2, 4000, { 1 });
    p.process (after);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < after.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (after.getSample (c, i)));

    // The impulse at the start of the second buffer must return after 480 samples at a normal
    // level. The follower is looked at as well, since it carries its level from sample to sample
    // and could not recover from a NaN.
    EXPECT_GT (std::abs (after.getSample (1, 480)), 0.1f);
    EXPECT_TRUE (std::isfinite (p.processor.envelopeLevel));
}

TEST (Robustness, ProcessBlockDoesNotAllocate)
{
    struct Mode { const char* name; int channels; float sync, bypass; };
    const Mode modes[] = { { "default", 2, 0, 0 }, { "sync", 2, 1, 0 }, { "bypass", 2, 0, 1 }, { "mono", 1, 0, 0 } };

    for (const auto& mode : modes)
    {
        PreparedProcessor p (48000.0, mode.channels);
        p.set ("sync", mode.sync);
        p.set ("bypass", mode.bypass);

        // The state is saved and restored first, so the count also applies to a processor whose
        // parameters have been replaced by a loaded project.
        juce::MemoryBlock state;
        p.processor.getStateInformation (state);
        p.processor.setStateInformation (state.getData(), (int) state.getSize());

        auto buffer = makeImpulse (mode.channels, 512, { 0 });
        juce::MidiBuffer midi;
        // The space for MIDI events is reserved and the event added before counting starts, so
        // these allocations are not charged to the processor.
        midi.ensureSize (64);
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);

        const auto allocations = AllocationCounter::count ([&]
        {
            for (int i = 0; i < 8; ++i)
            {
                p.processor.processBlock (buffer, midi);
                // The delay changes after each block, and the changes are counted too. The first
                // one sets 0, so the second block takes the path that leaves the audio alone, and
                // later blocks use 0.1 s up to 0.6 s.
                p.set ("delay", 0.1f * (float) i);
            }
        });

        EXPECT_EQ (allocations, 0) << mode.name;
    }
}
