#pragma once

#include "PluginProcessor.h"

/** A play head that reports a fixed tempo, or nothing at all. */
struct FixedTempoPlayHead  : public juce::AudioPlayHead
{
    juce::Optional<double> bpm { 120.0 };
    bool reportsPosition = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! reportsPosition)
            return {};

        PositionInfo info;
        info.setBpm (bpm);
        return info;
    }
};

/** A processor prepared the way a host prepares it, with helpers to set parameters and process. */
struct PreparedProcessor
{
    explicit PreparedProcessor (double sampleRate = 48000.0, int numChannels = 2, int blockSize = 512)
    {
        if (numChannels == 1)
            processor.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } });

        processor.setPlayHead (&playHead);
        prepare (sampleRate, blockSize);
    }

    void prepare (double sampleRate, int blockSize)
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    void set (const char* id, float realValue)
    {
        auto* parameter = processor.treeState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
    }

    float get (const char* id) const
    {
        return processor.treeState.getRawParameterValue (id)->load();
    }

    /** Processes the whole buffer in place, in blocks of at most blockSize samples. */
    void process (juce::AudioBuffer<float>& buffer, int blockSize = 256)
    {
        juce::MidiBuffer midi;

        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const auto length = juce::jmin (blockSize, buffer.getNumSamples() - start);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
            processor.processBlock (block, midi);
        }
    }

    FixedTempoPlayHead playHead;
    PingPongDelayAudioProcessor processor;
};

/** A buffer of silence with one sample set on each listed channel. */
inline juce::AudioBuffer<float> makeImpulse (int numChannels, int numSamples, std::initializer_list<int> channels, int position = 0, float level = 1.0f)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    buffer.clear();

    for (auto channel : channels)
        buffer.setSample (channel, position, level);

    return buffer;
}
