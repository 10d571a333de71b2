#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "FactoryPresets.h"

#include <vector>

/** The factory presets as the files hosts list in their own preset menus: one .vstpreset each for
    VST3 hosts, and pset:Preset descriptions in the LV2 bundle for hosts built on lilv. Everything
    here is made from the saved blocks of a plug-in that the presets were applied to, cut down to
    the parameters a pick sets, so a host that loads one changes exactly what the window's pick
    changes and leaves the rest (Sync, Bypass) as they were. */
namespace FactoryPresetFiles
{
    /** One preset applied to the built VST3: its .vstpreset and the plug-in's block in it. */
    struct MadePreset
    {
        const FactoryPreset* preset = nullptr;
        juce::MemoryBlock vstPreset, pluginBlock;
    };

    /** The name of a preset's .vstpreset: the preset's name, which VST3 hosts show. */
    juce::String vstPresetFileName (const FactoryPreset&);

    /** The six values and the preset number a preset sets, as the parameters' normalised values,
        each reached as the window reaches it: through the knob, which holds it to its range and
        step, and then the parameter's own conversion. Keyed by the parameter's host name. */
    std::vector<std::pair<juce::String, float>> normalisedValuesOf (const FactoryPreset&);

    /** The plug-in's saved block cut down to the children of the parameters that a pick in the
        window sets: the six knobs and the preset number. The plug-in keeps the current value of a
        parameter whose child a block lacks, so a host that loads such a block leaves Sync and
        Bypass alone, as the window does. Empty when the block holds no saved state. */
    juce::MemoryBlock presetBlockOf (const juce::MemoryBlock& pluginBlock);

    /** The .vstpreset with another plug-in block in its component state; the other chunks, and
        what the framework's wrapper keeps after the block, stay as they are. Empty when the file
        has no component state. */
    juce::MemoryBlock withPluginBlock (const juce::MemoryBlock& vstPreset, const juce::MemoryBlock& pluginBlock);

    /** The presets' subjects, labels and saved states, for a Turtle file of their own in the bundle. */
    juce::String lv2PresetsTurtle (const juce::String& pluginUri, const std::vector<MadePreset>&);

    /** Puts the presets into the bundle's manifest in place of the framework's one program preset
        (the first preset keeps its URI), or of those an earlier run put there. Fails, leaving the
        text alone, when the manifest is not the one the framework writes. */
    juce::Result putPresetsInManifest (juce::String& manifest, const juce::String& pluginUri, const std::vector<MadePreset>&);

    /** The Turtle file that putPresetsInManifest points hosts at. */
    inline constexpr const char* lv2PresetsFileName = "presets.ttl";
}
