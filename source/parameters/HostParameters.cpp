#include "HostParameters.h"

#include "ParameterText.h"

namespace
{
    juce::String limitLength (const juce::String& text, int maximumLength)
    {
        return maximumLength > 0 ? text.substring (0, maximumLength) : text;
    }

    juce::AudioParameterFloatAttributes floatAttributes (ParameterUnit unit)
    {
        return juce::AudioParameterFloatAttributes().withStringFromValueFunction ([unit] (float value, int maximumLength)
        {
            return limitLength (ParameterText::format (unit, value), maximumLength);
        });
    }

    juce::AudioParameterIntAttributes intAttributes (ParameterUnit unit)
    {
        return juce::AudioParameterIntAttributes().withStringFromValueFunction ([unit] (int value, int maximumLength)
        {
            return limitLength (ParameterText::format (unit, (float) value), maximumLength);
        });
    }
}

// An explicit range with no interval: the framework's five-argument shortcut would snap values to
// steps of 0.01, and a saved 0.4 would come back as 0.3999999761581421.
UnitFloatParameter::UnitFloatParameter (const ParameterSpec& spec)
    : juce::AudioParameterFloat (juce::ParameterID { spec.id, 0 }, spec.name,
                                 juce::NormalisableRange<float> (spec.minimum, spec.maximum), spec.defaultValue,
                                 floatAttributes (spec.unit)),
      unit (spec.unit)
{
}

float UnitFloatParameter::getValueForText (const juce::String& text) const
{
    if (const auto value = ParameterText::parse (unit, text))
        return convertTo0to1 (juce::jlimit (range.start, range.end, *value));

    return convertTo0to1 (get());
}

UnitIntParameter::UnitIntParameter (const ParameterSpec& spec)
    : juce::AudioParameterInt (juce::ParameterID { spec.id, 0 }, spec.name,
                               (int) spec.minimum, (int) spec.maximum, (int) spec.defaultValue,
                               intAttributes (spec.unit)),
      unit (spec.unit)
{
}

float UnitIntParameter::getValueForText (const juce::String& text) const
{
    if (const auto value = ParameterText::parse (unit, text))
        return convertTo0to1 ((float) juce::jlimit (getRange().getStart(), getRange().getEnd(), juce::roundToInt (*value)));

    return convertTo0to1 ((float) get());
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& spec : parameterTable)
    {
        if (spec.isInteger)
            layout.add (std::make_unique<UnitIntParameter> (spec));
        else
            layout.add (std::make_unique<UnitFloatParameter> (spec));
    }

    return layout;
}
