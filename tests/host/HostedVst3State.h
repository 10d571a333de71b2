#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "PresetFileParts.h"

/** The plug-in's own saved block inside what the framework's VST3 host saves for an instance,
    and the way back: a VST3 host restoring a project hands the plug-in its block as the
    component's state. */
namespace HostedVst3State
{
    inline juce::MemoryBlock pluginBlockOf (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock hostState, component;
        plugin.getStateInformation (hostState);

        if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
            if (const auto* child = xml->getChildByName ("IComponent"))
                component.fromBase64Encoding (child->getAllSubText());

        return PresetFileParts::pluginBlockOfComponentState (component);
    }

    inline void restoreFrom (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& pluginBlock)
    {
        juce::XmlElement state ("VST3PluginState");
        state.createNewChildElement ("IComponent")->addTextElement (pluginBlock.toBase64Encoding());
        juce::MemoryBlock hostState;
        juce::AudioProcessor::copyXmlToBinary (state, hostState);
        plugin.setStateInformation (hostState.getData(), (int) hostState.getSize());
    }
}
