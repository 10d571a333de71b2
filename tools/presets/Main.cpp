// Makes the factory presets' files for the hosts' own preset menus from the table the window
// uses: each preset is applied, as the window applies it, to the built VST3 loaded through the
// framework's hosting, and what that plug-in then saves of the parameters the pick sets is
// written out.
//
//   trevask-presets VST3_BUNDLE VST3_PRESET_DIR [LV2_BUNDLE LV2_URI]
//
// VST3_PRESET_DIR gets one NAME.vstpreset per preset; LV2_BUNDLE, where the build has one, gets presets.ttl, and its
// manifest.ttl lists the presets in place of the framework's one program preset. The same
// plug-in gives the same bytes on every run; files that would not change are left alone.

#include "FactoryPresetFiles.h"
#include "PresetFileParts.h"

#include <iostream>

namespace
{
    std::unique_ptr<juce::AudioPluginInstance> loadVst3 (const juce::File& bundle, juce::String& error)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> descriptions;
        format.findAllTypesForFile (descriptions, bundle.getFullPathName());

        if (descriptions.isEmpty())
        {
            error = "no VST3 plug-in in " + bundle.getFullPathName();
            return {};
        }

        return format.createInstanceFromDescription (*descriptions[0], 48000.0, 512, error);
    }

    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* parameter : plugin.getParameters())
            if (parameter->getName (100) == name)
                return parameter;

        return nullptr;
    }

    struct VstPresetReader  : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override  { preset = client.getPreset(); }
        juce::MemoryBlock preset;
    };

    /** A fresh instance with the preset picked, saved as a .vstpreset; the error says what failed. */
    FactoryPresetFiles::MadePreset makePreset (const juce::File& vst3Bundle, const FactoryPreset& preset, juce::String& error)
    {
        FactoryPresetFiles::MadePreset made;
        made.preset = &preset;
        const auto plugin = loadVst3 (vst3Bundle, error);

        if (plugin == nullptr)
            return made;

        for (const auto& [name, value] : FactoryPresetFiles::normalisedValuesOf (preset))
        {
            auto* parameter = findParameter (*plugin, name);

            if (parameter == nullptr)
            {
                error = "the VST3 has no parameter " + name;
                return made;
            }

            parameter->setValueNotifyingHost (value);
        }

        // Saving hands the values on to the plug-in, which the preset writer alone does not.
        juce::MemoryBlock hostState;
        plugin->getStateInformation (hostState);

        VstPresetReader reader;
        plugin->getExtensions (reader);
        const auto saved = PresetFileParts::pluginBlockOfComponentState (PresetFileParts::readVstPresetChunk (reader.preset, "Comp"));
        made.pluginBlock = FactoryPresetFiles::presetBlockOf (saved);
        made.vstPreset = FactoryPresetFiles::withPluginBlock (reader.preset, made.pluginBlock);

        if (made.vstPreset.isEmpty() || made.pluginBlock.isEmpty())
            error = "the VST3 gave no preset data for \"" + juce::String (preset.name) + "\"";

        return made;
    }

    bool writeIfChanged (const juce::File& file, const juce::MemoryBlock& content)
    {
        juce::MemoryBlock existing;

        if (file.existsAsFile() && file.loadFileAsData (existing) && existing == content)
            return true;

        return file.replaceWithData (content.getData(), content.getSize());
    }

    bool writeIfChanged (const juce::File& file, const juce::String& text)
    {
        return writeIfChanged (file, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }

    int fail (const juce::String& message)
    {
        std::cerr << "trevask-presets: " << message << std::endl;
        return 1;
    }
}

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juce;

    if (argc != 3 && argc != 5)
    {
        std::cerr << "usage: trevask-presets VST3_BUNDLE VST3_PRESET_DIR [LV2_BUNDLE LV2_URI]" << std::endl;
        return 2;
    }

    const juce::File vst3Bundle (juce::String::fromUTF8 (argv[1])), presetDir (juce::String::fromUTF8 (argv[2]));

    std::vector<FactoryPresetFiles::MadePreset> presets;

    for (const auto& preset : factoryPresets)
    {
        juce::String error;
        presets.push_back (makePreset (vst3Bundle, preset, error));

        if (error.isNotEmpty())
            return fail (error);
    }

    if (! presetDir.createDirectory())
        return fail ("cannot create " + presetDir.getFullPathName());

    for (const auto& made : presets)
    {
        const auto file = presetDir.getChildFile (FactoryPresetFiles::vstPresetFileName (*made.preset));

        if (! writeIfChanged (file, made.vstPreset))
            return fail ("cannot write " + file.getFullPathName());
    }

    std::cout << "trevask-presets: " << presets.size() << " presets into " << presetDir.getFullPathName() << std::endl;

    if (argc == 3)
        return 0;

    const juce::File lv2Bundle (juce::String::fromUTF8 (argv[3]));
    const auto pluginUri = juce::String::fromUTF8 (argv[4]);
    const auto manifestFile = lv2Bundle.getChildFile ("manifest.ttl");
    auto manifest = manifestFile.loadFileAsString();

    if (const auto result = FactoryPresetFiles::putPresetsInManifest (manifest, pluginUri, presets); result.failed())
        return fail (manifestFile.getFullPathName() + ": " + result.getErrorMessage());

    const auto presetsFile = lv2Bundle.getChildFile (FactoryPresetFiles::lv2PresetsFileName);

    if (! writeIfChanged (presetsFile, FactoryPresetFiles::lv2PresetsTurtle (pluginUri, presets))
        || ! writeIfChanged (manifestFile, manifest))
        return fail ("cannot write the presets into " + lv2Bundle.getFullPathName());

    std::cout << "trevask-presets: and into " << lv2Bundle.getFullPathName() << std::endl;
    return 0;
}
