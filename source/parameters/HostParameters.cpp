/*
 * Builds the host's parameters from the rows of parameterTable and gives them their text in both
 * directions. createParameterLayout passes each row to makeParameter, which picks the class, and
 * the constructors attach a function that turns a value into text. Typed text goes the other way:
 * getValueForText parses it, clamps it to the range and returns a normalised 0 to 1 value, or the
 * current one if nothing could be read. The delay asks SyncedDelayNames first both ways, so that
 * object must outlive the parameters.
 */
#include "HostParameters.h"

#include "ParameterText.h"

namespace
{
    // A maximum of zero or less means no limit; cutting to it would leave an empty text.
    juce::String limitLength (const juce::String& text, int maximumLength)
    {
        return maximumLength > 0 ? text.substring (0, maximumLength) : text;
    }

    juce::AudioParameterFloatAttributes floatAttributes (ParameterUnit unit, const SyncedDelayNames* names = nullptr)
    {
        // This function runs after floatAttributes has returned, so names is captured as a pointer
        // to an object that must still exist then. Without names, or with no division selected,
        // the value is formatted in its unit.
        return juce::AudioParameterFloatAttributes().withStringFromValueFunction ([unit, names] (float value, int maximumLength)
        {
            const auto* division = names != nullptr ? names->divisionNameFor (value) : nullptr;
            return limitLength (division != nullptr ? juce::String (division) : ParameterText::format (unit, value), maximumLength);
        });
    }

    juce::AudioParameterIntAttributes intAttributes (ParameterUnit unit)
    {
        return juce::AudioParameterIntAttributes().withStringFromValueFunction ([unit] (int value, int maximumLength)
        {
            return limitLength (ParameterText::format (unit, (float) value), maximumLength);
        });
    }

    /** The typed value held to the range. The comparison is in floating point, so no number is too
        large for it: rounded to an int first, 3000000000 would wrap round to a negative value. Text
        with no finite number in it ("inf", "nan") gives nothing, as other unreadable text does. */
    std::optional<float> readWithinRange (ParameterUnit unit, const juce::String& text, float minimum, float maximum)
    {
        if (const auto value = ParameterText::parse (unit, text))
            return juce::jlimit (minimum, maximum, *value);

        return std::nullopt;
    }

    // The last function decides the switch: between 0 and 1, 0.5 snaps to 1 and 0.49 to 0. The
    // other two are a clamped linear mapping that divides by on minus off, so the two must differ.
    juce::NormalisableRange<float> rangeOnFromHalfway (float off, float on)
    {
        juce::NormalisableRange<float> range { off, on,
                                               [] (float start, float end, float normalised) { return juce::jlimit (start, end, start + normalised * (end - start)); },
                                               [] (float start, float end, float value)      { return juce::jlimit (0.0f, 1.0f, (value - start) / (end - start)); },
                                               [] (float start, float end, float value)      { return value >= 0.5f * (start + end) ? end : start; } };
        range.interval = 1.0f;
        return range;
    }

    std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterRow& row, const SyncedDelayNames& names)
    {
        // Must come first: by its unit and type the delay would pass for a plain
        // UnitFloatParameter and lose its division names. The string_view makes this compare
        // characters, not pointers.
        if (std::string_view (row.id) == ParameterIDs::delay)
            return std::make_unique<DelayParameter> (row, names);

        // Switches are integers too, so testing isInteger first would give them the wrong rounding
        // at halfway.
        if (row.unit == ParameterUnit::onOff)
            return std::make_unique<SwitchParameter> (row);

        if (row.isInteger)
            return std::make_unique<UnitIntParameter> (row);

        return std::make_unique<UnitFloatParameter> (row);
    }
}

UnitFloatParameter::UnitFloatParameter (const ParameterRow& row)
    : UnitFloatParameter (row, floatAttributes (row.unit))
{
}

// An explicit range with no interval: the framework's five-argument shortcut would snap values to
// steps of 0.01, and a saved 0.4 would come back as 0.3999999761581421.
UnitFloatParameter::UnitFloatParameter (const ParameterRow& row, const juce::AudioParameterFloatAttributes& attributes)
    : juce::AudioParameterFloat (juce::ParameterID { row.id, 0 }, row.name,
                                 juce::NormalisableRange<float> (row.minimum, row.maximum), row.defaultValue,
                                 attributes),
      unit (row.unit)
{
}

// For feedback, "70 %" parses to 0.7, which over the range 0 to 0.9 returns about 0.78.
float UnitFloatParameter::getValueForText (const juce::String& text) const
{
    if (const auto typed = readWithinRange (unit, text, range.start, range.end))
        return convertTo0to1 (*typed);

    return convertTo0to1 (get());
}

// The base takes the argument's address because the names member is not yet initialised while the
// base is built.
DelayParameter::DelayParameter (const ParameterRow& row, const SyncedDelayNames& namesToUse)
    : UnitFloatParameter (row, floatAttributes (row.unit, &namesToUse)),
      names (namesToUse)
{
}

float DelayParameter::getValueForText (const juce::String& text) const
{
    // With sync off this finds nothing, and "1/4" then fails as a number because of its slash, so
    // the delay stays put.
    if (const auto delay = names.delayForDivisionName (text))
        return convertTo0to1 (*delay);

    return UnitFloatParameter::getValueForText (text);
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
    // The typed number is not rounded here; convertTo0to1 snaps it through the parameter's range,
    // which SwitchParameter replaces, so 0.5 typed for a switch turns it on.
    if (const auto typed = readWithinRange (unit, text, (float) getRange().getStart(), (float) getRange().getEnd()))
        return convertTo0to1 (*typed);

    return convertTo0to1 ((float) get());
}

SwitchParameter::SwitchParameter (const ParameterRow& row)
    : UnitIntParameter (row),
      onFromHalfway (rangeOnFromHalfway (row.minimum, row.maximum))
{
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (const SyncedDelayNames& names)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& row : parameterTable)
        layout.add (makeParameter (row, names));

    return layout;
}
