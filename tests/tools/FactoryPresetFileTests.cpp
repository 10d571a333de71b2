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

        juce::ComboBox& presetBox()  { return *dynamic_cast<juce::ComboBox*> (editor->findChildWithID ("presetBox")); }
        juce::Slider& knob (const char* id)  { return *dynamic_cast<juce::Slider*> (editor->findChildWithID (id)); }

        /** What the instance saves once the preset is picked in the window's box. */
        juce::MemoryBlock pick (const FactoryPreset& preset)
        {
            presetBox().setSelectedId (preset.id);
            pumpMessages();
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            return saved;
        }

        PingPongDelayAudioProcessor processor;
        HostedEditor editor = openHostedEditor (processor);
    };
}

TEST (FactoryPresetFiles, HoldWhatAPickInTheWindowSaves)
{
    for (const auto& preset : factoryPresets)
    {
        SCOPED_TRACE (preset.name);
        const auto picked = FreshWindow().pick (preset);

        ASSERT_TRUE (vstPresetFile (preset).existsAsFile()) << vstPresetFile (preset).getFullPathName();

        const auto inVstPreset = blockInVstPreset (preset);
        EXPECT_TRUE (inVstPreset == picked) << "VST3 preset file holds " << readable (inVstPreset) << "\nthe window saves " << readable (picked);

        const auto inLv2Preset = blockInLv2Preset (preset);
        EXPECT_TRUE (inLv2Preset == picked) << "LV2 preset holds " << readable (inLv2Preset) << "\nthe window saves " << readable (picked);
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
            host.pick (factoryPresets[preset.id == 2 ? 2 : 1]);   // another preset first

            host.processor.setStateInformation (block.getData(), (int) block.getSize());
            pumpMessages();
            EXPECT_EQ (host.presetBox().getText(), juce::String (preset.name)) << format;
            EXPECT_NEAR (host.knob ("balanceKnob").getValue(), juce::jmax (0.1f, preset.balance), 1.0e-6) << format;
            EXPECT_NEAR (host.knob ("delayKnob").getValue(), preset.delay, 1.0e-6) << format;
        }
    }
}
