#include "EditorTestSupport.h"
#include "FactoryPresets.h"
#include "PresetFileParts.h"

// The files hosts list in their own preset menus, as the build made them, against the window:
// loading one must set the plug-in exactly as picking the preset in the window's box does.
namespace
{
    juce::File vstPresetFile (const FactoryPreset& preset)
    {
        return juce::File (TREVASK_VST3_PRESET_DIR).getChildFile (juce::String (preset.name) + ".vstpreset");
    }

    /** The plug-in's saved block in a preset's .vstpreset, as a VST3 host hands it over. */
    juce::MemoryBlock blockInVstPreset (const FactoryPreset& preset)
    {
        juce::MemoryBlock file;
        vstPresetFile (preset).loadFileAsData (file);
        return PresetFileParts::pluginBlockOfComponentState (PresetFileParts::readVstPresetChunk (file, "Comp"));
    }

    /** The plug-in's saved block in a preset of the LV2 bundle: the base64 text under :StateString
        in the state of the subject labelled with the preset's name. */
    juce::MemoryBlock blockInLv2Preset (const FactoryPreset& preset)
    {
        const auto turtle = juce::File (TREVASK_LV2_BUNDLE).getChildFile ("presets.ttl").loadFileAsString();
        const auto subject = turtle.fromFirstOccurrenceOf ("rdfs:label \"" + juce::String (preset.name) + "\" ;\n", false, false);
        const auto text = subject.fromFirstOccurrenceOf (juce::String (JucePlugin_LV2URI) + ":StateString> \"", false, false)
                                 .upToFirstOccurrenceOf ("\"", false, false);
        juce::MemoryBlock block;
        block.fromBase64Encoding (text);
        return block;
    }

    juce::String readable (const juce::MemoryBlock& block)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        return xml != nullptr ? xml->toString (juce::XmlElement::TextFormat().singleLine())
                              : "(" + juce::String (block.getSize()) + " bytes that are no saved state)";
    }

    /** A new instance with its window open, as a host shows it. */
    struct FreshWindow
    {
        FreshWindow()  { editor->setVisible (true); }

        template <typename ComponentType>
        ComponentType& child (const char* id)  { return *dynamic_cast<ComponentType*> (editor->findChildWithID (id)); }

        juce::ComboBox& presetBox()  { return child<juce::ComboBox> ("presetBox"); }
        juce::Slider& knob (const char* id)  { return child<juce::Slider> (id); }

        void click (const char* buttonId)
        {
            child<juce::Button> (buttonId).triggerClick();
            pumpMessages();
        }

        juce::MemoryBlock save()
        {
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            return saved;
        }

        /** What the instance saves once the preset is picked in the window's box. */
        juce::MemoryBlock pick (const FactoryPreset& preset)
        {
            presetBox().setSelectedId (preset.id);
            pumpMessages();
            return save();
        }

        /** What the instance saves once a host has loaded the block, as from its preset menu. */
        juce::MemoryBlock load (const juce::MemoryBlock& block)
        {
            processor.setStateInformation (block.getData(), (int) block.getSize());
            pumpMessages();
            return save();
        }

        PingPongDelayAudioProcessor processor;
        HostedEditor editor = openHostedEditor (processor);
    };

    /** The parameter IDs a saved block holds, in ID order. */
    juce::StringArray idsIn (const juce::MemoryBlock& block)
    {
        juce::StringArray ids;

        for (const auto& [id, value] : PresetFileParts::parameterValuesOf (block))
            ids.add (id);

        return ids;
    }

    /** "id=value" for each parameter of a block, in ID order. */
    juce::String valuesIn (const juce::MemoryBlock& block)
    {
        juce::StringArray values;

        for (const auto& [id, value] : PresetFileParts::parameterValuesOf (block))
            values.add (id + "=" + juce::String (value));

        return values.joinIntoString (" ");
    }

    const FactoryPreset& anotherPresetThan (const FactoryPreset& preset)
    {
        return factoryPresets[preset.id == 2 ? 2 : 1];
    }
}

// A pick in the window sets the six knobs and the preset number and leaves Sync and Bypass alone;
// the files hold what the pick saves of those seven, value for value, and nothing else.
TEST (FactoryPresetFiles, HoldWhatAPickInTheWindowSets)
{
    const juce::StringArray setByAPick { "balance", "delay", "feedback", "frequency", "lfo", "mix", "presets" };

    for (const auto& preset : factoryPresets)
    {
        SCOPED_TRACE (preset.name);
        const auto picked = PresetFileParts::parameterValuesOf (FreshWindow().pick (preset));

        ASSERT_TRUE (vstPresetFile (preset).existsAsFile()) << vstPresetFile (preset).getFullPathName();

        for (const auto& [format, block] : { std::pair { "VST3", blockInVstPreset (preset) }, { "LV2", blockInLv2Preset (preset) } })
        {
            EXPECT_EQ (idsIn (block).joinIntoString (" "), setByAPick.joinIntoString (" ")) << format << " preset holds " << readable (block);

            for (const auto& [id, value] : PresetFileParts::parameterValuesOf (block))
                EXPECT_EQ (value, picked.at (id)) << format << ": " << id;
        }
    }
}

// A host that loads a preset restores the saved block in it; the open window's box then names it.
TEST (FactoryPresetFiles, PresetBoxNamesThePresetAHostLoaded)
{
    for (const auto& preset : factoryPresets)
    {
        SCOPED_TRACE (preset.name);

        for (const auto& [format, block] : { std::pair { "VST3", blockInVstPreset (preset) }, { "LV2", blockInLv2Preset (preset) } })
        {
            FreshWindow host;
            host.pick (anotherPresetThan (preset));

            host.load (block);
            EXPECT_EQ (host.presetBox().getText(), juce::String (preset.name)) << format;
            EXPECT_NEAR (host.knob ("balanceKnob").getValue(), juce::jmax (0.1f, preset.balance), 1.0e-6) << format;
            EXPECT_NEAR (host.knob ("delayKnob").getValue(), preset.delay, 1.0e-6) << format;
        }
    }
}

// Loading a preset from the host's menu ends where picking it in the window ends, whatever the
// switches were: with Sync and Bypass switched on in the window first, both stay on either way.
TEST (FactoryPresetFiles, HostLoadedPresetLeavesSyncAndBypassAsAPickDoes)
{
    for (const auto& preset : factoryPresets)
    {
        SCOPED_TRACE (preset.name);

        for (const auto& [format, block] : { std::pair { "VST3", blockInVstPreset (preset) }, { "LV2", blockInLv2Preset (preset) } })
        {
            FreshWindow picked, loaded;

            for (auto* window : { &picked, &loaded })
            {
                window->pick (anotherPresetThan (preset));
                window->click ("syncButton");
                window->click ("bypassButton");
            }

            const auto afterPick = picked.pick (preset);
            const auto afterLoad = loaded.load (block);

            const auto pickedValues = PresetFileParts::parameterValuesOf (afterPick);
            EXPECT_EQ (pickedValues.at ("sync"), 1.0) << "the window's pick: " << valuesIn (afterPick);
            EXPECT_EQ (pickedValues.at ("bypass"), 1.0) << "the window's pick: " << valuesIn (afterPick);
            EXPECT_EQ (valuesIn (afterLoad), valuesIn (afterPick)) << format << " preset loaded by a host, against the window's pick";
            EXPECT_TRUE (loaded.processor.syncEnabled.load()) << format;
            EXPECT_TRUE (loaded.processor.bypassed.load()) << format;
        }
    }
}
