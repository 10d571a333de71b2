/*
 * Checks that the bypass and sync switches and the preset index read the same everywhere: in the
 * parameter, in the processor's atomic mirror, in the saved state and in the sound. Values arrive
 * by host notification, silent write, typed text, restored state or the editor's setters. A
 * notified change must reach the mirror at once, while a silent one is picked up by the next
 * processed block or by prepare, so the order of calls before each check matters.
 */
#include "BufferChecks.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST (Switches, AgreeWithTheirParametersAtEveryNormalisedValue)
{
    // 0.5 is where a float comparison and the parameter's own rounding could part.
    std::vector<float> values { 0.5f, std::nextafter (0.5f, 0.0f), std::nextafter (0.5f, 1.0f), -1.0f, 2.0f };

    for (int i = 0; i <= 1000; ++i)
        values.push_back ((float) i / 1000.0f);

    PreparedProcessor p;
    // The concrete type is needed for get(), which returns the whole step the parameter settled
    // on, where getValue() would return a normalised float.
    auto& bypass = *dynamic_cast<juce::AudioParameterInt*> (p.processor.treeState.getParameter ("bypass"));
    auto& sync = *dynamic_cast<juce::AudioParameterInt*> (p.processor.treeState.getParameter ("sync"));

    for (const auto value : values)
    {
        bypass.setValueNotifyingHost (value);
        // Sync gets the complement, so the two switches mostly stand in opposite states and a
        // swapped mirror would be noticed: 0.49 turns bypass off while 0.51 turns sync on. The
        // out-of-range -1 and 2 also reach sync from the other end.
        sync.setValueNotifyingHost (1.0f - value);
        ASSERT_EQ (p.processor.bypassed.load(), bypass.get() != 0) << value;
        ASSERT_EQ (p.processor.syncEnabled.load(), sync.get() != 0) << value;
    }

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
            // The state is built by hand because one saved by the processor would hold the settled
            // 0.0 or 1.0, never a halfway value such as 0.49.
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
        auto buffer = makeImpulse (2, 4100, { 1 });
        // Processing overwrites the buffer in place, so the bypass comparison needs its own copy
        // of the input.
        const juce::AudioBuffer<float> input (buffer);
        p.process (buffer);

        // The 4,100 samples leave room for either echo, so an unsynced run peaks at 3,200 and
        // gives false instead of finding nothing.
        if (id == "sync")
            return indexOfPeak (buffer, 1, 0, buffer.getNumSamples()) == 4000;

        // The comparison is exact on purpose: a bypass that let even a little of the effect
        // through would count as off.
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (buffer.getSample (c, i) != input.getSample (c, i))
                    return false;

        return true;
    };

    const auto savedValue = [] (PreparedProcessor& p, const char* id)
    {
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
                // Fully wet with no feedback leaves one echo and no dry click, so the peak search
                // has a single candidate and an active effect cannot resemble its input.
                p.set ("mix", 1.0f);
                p.set ("feedback", 0.0f);
                auto& parameter = *p.processor.treeState.getParameter (id);
                const auto on = value >= 0.5f;
                const auto mirror = [&] { return (id == std::string ("bypass") ? p.processor.bypassed : p.processor.syncEnabled).load(); };

                send (p, id, way, value);
                const auto where = std::string (id) + ", way " + std::to_string ((int) way) + ", value " + std::to_string (value);

                EXPECT_EQ (parameter.getValue() >= 0.5f, on) << where;
                EXPECT_EQ (parameter.getCurrentValueAsText(), juce::String (on ? "On" : "Off")) << where;
                // This has to run before the mirror is checked: after a silent write no listener
                // has updated the mirror, and the block processed in here is what brings it up to
                // date.
                EXPECT_EQ (processingReadsOn (p, id), on) << where;
                EXPECT_EQ (mirror(), on) << where;

                // The saved tree learns of a change only through a notification.
                if (way != Way::withoutNotifying)
                {
                    // The settled step is what gets saved: 0.51 is stored as "1.0" and 0.49 as
                    // "0.0".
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
    EXPECT_TRUE (p.processor.bypassed.load());
    p.set ("sync", 1.0f);
    EXPECT_TRUE (p.processor.syncEnabled.load());

    // A host that writes the value without telling listeners is still followed at the next block.
    p.processor.treeState.getParameter ("bypass")->setValue (0.0f);
    p.process (buffer);
    EXPECT_FALSE (p.processor.bypassed.load());
}

TEST (Switches, EditorChangesReachTheParametersInsideAGesture)
{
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
    // The recorder is declared after the processor and so is destroyed first; removing it here
    // keeps the parameter from holding a dangling listener.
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
    // setValue takes a normalised value, so preset 4 is converted first; passing 4.0 directly
    // would be out of range.
    p.processor.treeState.getParameter ("presets")->setValue (p.processor.treeState.getParameter ("presets")->convertTo0to1 (4.0f));
    // No block is processed and no listener was told, so prepare alone must carry all three values
    // into the mirrors.
    p.prepare (44100.0, 256);

    EXPECT_TRUE (p.processor.bypassed.load());
    EXPECT_TRUE (p.processor.syncEnabled.load());
    EXPECT_EQ (p.processor.presetIndex.load(), 4);
}
