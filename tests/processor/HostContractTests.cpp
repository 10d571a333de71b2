/*
 * Checks what a plugin host relies on: bypass, identity, MIDI, bus layouts, independent instances
 * and survival of bad preparation. Each test builds its own processors and most drive them
 * directly, through prepareToPlay and processBlock. The wrapper type is the one piece of state
 * outside the processors: it is set just before an LV2 instance is constructed and reset straight
 * after, so that later instances are not taken for LV2. Audio is processed in place, which is why
 * tests that compare output with input keep a copy or build the input twice.
 */
#include "BufferChecks.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST (HostContract, TheHostsBypassIsTheBypassSwitchExceptInLv2)
{
    PingPongDelayAudioProcessor processor;
    EXPECT_EQ (processor.getBypassParameter(), processor.treeState.getParameter ("bypass"));

    // The LV2 wrapper would write the parameter from its own port every run, undoing clicks.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    // The type is picked up during construction, so it must be set before this line. Setting it
    // later would leave this instance an ordinary one.
    PingPongDelayAudioProcessor lv2Processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ (lv2Processor.wrapperType, juce::AudioProcessor::wrapperType_LV2);
    EXPECT_EQ (lv2Processor.getBypassParameter(), nullptr);

    // A host-disabled LV2 instance passes its input, as the switch does, and keeps its lines.
    lv2Processor.prepareToPlay (48000.0, 64);
    auto buffer = makeImpulse (2, 64, { 0, 1 }, 3, 0.5f);
    // This copy owns its samples, so it still holds the impulse after the call below works on
    // buffer in place.
    const juce::AudioBuffer<float> input (buffer);
    juce::MidiBuffer midi;
    lv2Processor.processBlockBypassed (buffer, midi);
    expectBuffersEqual (buffer, input, 0.0f);
    // Preparation puts the write position at 0, so finding it there after 64 samples shows that
    // the delay lines did not advance.
    EXPECT_EQ (lv2Processor.delayWritePosition, 0);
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

    // There is one program, so index 3 is out of range and the current program has to stay 0.
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    // These assertions stop the test before the lines below dereference bus 0 of a side that has
    // no bus.
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
}

// The processor gets the MIDI buffer by reference and could clear or reorder it. Two kinds of
// event at different positions show that number, order, type and timing all survive a block.
TEST (HostContract, MidiPassesThroughUnchanged)
{
    PreparedProcessor p;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);
    midi.addEvent (juce::MidiMessage::controllerEvent (2, 7, 64), 10);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    p.processor.processBlock (buffer, midi);

    // A wrong count must end the test here, because the iterator is dereferenced and advanced
    // without looking for the end.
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
    // Accepted layouts have the same set on both sides, and that set is mono or stereo. The
    // matching 5.1 pair shows that being equal is not enough, and the disabled sets that neither
    // side may be missing.
    struct Case { Set in, out; bool accepted; };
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
        // The layout is only queried, never applied, so one processor can answer for every row
        // without an earlier row affecting a later one.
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

    // Both renders of an instance get their processor here, so they start from the same settings
    // and differ only in what runs between their blocks.
    const auto makeProcessor = [&] (const Instance& instance)
    {
        auto p = std::make_unique<PreparedProcessor> (instance.rate, instance.channels, blockSize);
        p->set ("delay", instance.delay);
        p->set ("lfo", instance.lfo);
        p->set ("frequency", instance.frequency);
        p->set ("balance", 0.6f);
        return p;
    };

    const auto makeInput = [] (int channels)
    {
        juce::AudioBuffer<float> input (channels, numSamples);
        // Seeding with the channel count gives the same noise on every call for one instance, so
        // the alone and interleaved renders start from identical input, yet the two instances hear
        // different noise.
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
        // The temporary processor renders its whole signal and is destroyed at the end of this
        // statement, before any interleaved block is processed.
        makeProcessor (instance)->process (alone.back(), blockSize);

        interleaved.push_back (makeInput (instance.channels));
        processors.push_back (makeProcessor (instance));
    }

    juce::MidiBuffer midi;

    // Each pass gives every instance one block before any gets its next. 20000 samples make 78
    // full blocks and a last one of 32, which jmin keeps inside the buffer.
    for (int start = 0; start < numSamples; start += blockSize)
    {
        for (size_t i = 0; i < processors.size(); ++i)
        {
            // This buffer only points into interleaved[i], so the output replaces the input there
            // and nothing has to be copied back.
            juce::AudioBuffer<float> block (interleaved[i].getArrayOfWritePointers(), interleaved[i].getNumChannels(),
                                            start, juce::jmin (blockSize, numSamples - start));
            processors[i]->processor.processBlock (block, midi);
        }
    }

    for (size_t i = 0; i < processors.size(); ++i)
    {
        SCOPED_TRACE ("instance " + std::to_string (i));
        // Two silent renders would also be equal, so the comparison counts only once the output is
        // known to be audible.
        EXPECT_GT (alone[i].getMagnitude (0, numSamples), 0.1f);
        expectBuffersEqual (interleaved[i], alone[i], 0.0f);
    }
}

// Each row runs in mono and in stereo with a fresh processor, so no state from one bad rate
// reaches the next. The output must stay finite and within outputGain, and a prepared processor
// must also still echo.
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
                // The layout is switched to mono before preparation, so that prepareToPlay already
                // sees one channel.
                ASSERT_TRUE (processor.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } }));
            }

            FixedTempoPlayHead playHead;
            processor.setPlayHead (&playHead);
            auto* delay = processor.treeState.getParameter ("delay");
            // setValueNotifyingHost expects a value from 0 to 1, so the 5 ms are converted through
            // the parameter's own range first.
            delay->setValueNotifyingHost (delay->convertTo0to1 (0.005f));

            if (c.prepared)
            {
                // This stores the rate and block size in the base class, where getSampleRate reads
                // them, so the bad rate arrives by both routes.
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
                    // The assertion ends the test at the first bad sample instead of reporting
                    // thousands of them.
                    ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)) && std::abs (buffer.getSample (ch, i)) <= PingPongDelayAudioProcessor::outputGain)
                        << "channel " << ch << " sample " << i << ": " << buffer.getSample (ch, i);
                }
            }

            // Prepared at whatever rate it settled on, the effect echoes within 5 ms of that rate.
            if (c.prepared)
            {
                // The search starts at sample 1 because the impulse itself sits at 0 and would
                // pass for an echo. At a real terahertz 5 ms would be 5,000,000,000 samples, far
                // beyond the 20000 rendered, so that row passes only if a lower rate was used.
                EXPECT_GT (buffer.getMagnitude (channels - 1, 1, buffer.getNumSamples() - 1), 0.1f);
            }
        }
    }
}
