#pragma once

#include "ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** A continuous parameter whose value reads with its unit in a host ("0.40 s", "70.0 %"). Text a
    user types that cannot be read leaves the value as it is, rather than jumping to a range end. */
class UnitFloatParameter  : public juce::AudioParameterFloat
{
public:
    explicit UnitFloatParameter (const ParameterRow& row);

private:
    float getValueForText (const juce::String& text) const override;

    const ParameterUnit unit;
};

/** A switch or the preset number, read as "Off"/"On" or the preset's name. */
class UnitIntParameter  : public juce::AudioParameterInt
{
public:
    explicit UnitIntParameter (const ParameterRow& row);

private:
    float getValueForText (const juce::String& text) const override;

    const ParameterUnit unit;
};

/** The nine parameters of parameterTable, in its order. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
