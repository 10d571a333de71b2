/*
 * Hosts a plug-in for tests: it creates an instance from a bundle, reads and writes its parameters
 * by displayed name, and streams audio through it. Both value helpers go through one name lookup,
 * so they address the same parameter. The processing loop only calls processBlock, so the caller
 * must first call prepareToPlay with a block size at least as large.
 */
#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Loading a built bundle through the framework's hosting classes and driving it as a DAW does:
    its parameters by the names hosts show, its audio block by block. */
namespace HostedPlugins
{
    inline std::unique_ptr<juce::AudioPluginInstance> loadPlugin (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier,
                                                                 double sampleRate = 48000.0, int blockSize = 512)
    {
        juce::OwnedArray<juce::PluginDescription> descriptions;
        format.findAllTypesForFile (descriptions, fileOrIdentifier);

        /* Finding no plug-in returns null without failing the test, so callers must check the
           result. */
        if (descriptions.isEmpty())
            return {};

        juce::String error;
        auto instance = format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);
        /* EXPECT rather than ASSERT, because gtest's fatal assertions need a void function. */
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }

    inline juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        /* The first match wins if names repeat. */
        for (auto* parameter : plugin.getParameters())
            if (parameter->getName (100) == name)
                return parameter;

        return nullptr;
    }

    inline float normalisedValue (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        const auto* parameter = findParameter (plugin, name);
        /* Real values lie in 0 to 1, so -1 can only mean the name was not found. */
        return parameter != nullptr ? parameter->getValue() : -1.0f;
    }

    inline void setNormalised (juce::AudioPluginInstance& plugin, const juce::String& name, float normalised)
    {
        auto* parameter = findParameter (plugin, name);
        /* This leaves only this helper; the calling test carries on. */
        ASSERT_NE (parameter, nullptr) << name;
        parameter->setValueNotifyingHost (normalised);
    }

    /** Bursts of noise, 300 samples every 4,000, the same on every call. */
    inline juce::AudioBuffer<float> makeTestSignal (int numSamples, int numChannels = 2)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        /* A new AudioBuffer's samples are uninitialised, and the gaps between bursts are never
           written. */
        buffer.clear();
        juce::Random random (5);

        for (int i = 0; i < numSamples; ++i)
            if (i % 4000 < 300)
                for (int c = 0; c < numChannels; ++c)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);

        return buffer;
    }

    inline void process (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer, int blockSize)
    {
        juce::MidiBuffer midi;

        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            /* Refers to the caller's samples, so output replaces input in place. With 1,000
               samples and a blockSize of 512, the blocks are 512 and 488. */
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                            juce::jmin (blockSize, buffer.getNumSamples() - start));
            plugin.processBlock (block, midi);
        }
    }
}
