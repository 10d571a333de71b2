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
UnitFloatParameter::UnitFloatParameter (const ParameterRow& row)
    : juce::AudioParameterFloat (juce::ParameterID { row.id, 0 }, row.name,
                                 juce::NormalisableRange<float> (row.minimum, row.maximum), row.defaultValue,
                                 floatAttributes (row.unit)),
      unit (row.unit)
{
}

float UnitFloatParameter::getValueForText (const juce::String& text) const
{
    if (const auto value = ParameterText::parse (unit, text))
        return convertTo0to1 (juce::jlimit (range.start, range.end, *value));

    return convertTo0to1 (get());
}

UnitIntParameter::UnitIntParameter (const ParameterRow& row)
    : juce::AudioParameterInt (juce::ParameterID { row.id, 0 }, row.name,
                               (int) row.minimum, (int) row.maximum, (int) row.defaultValue,
                               intAttributes (row.unit)),
      unit (row.unit)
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

    for (const auto& row : parameterTable)
    {
        if (row.isInteger)
            layout.add (std::make_unique<UnitIntParameter> (row));
        else
            layout.add (std::make_unique<UnitFloatParameter> (row));
    }

    return layout;
}
