#include "ParameterText.h"

#include "FactoryPresets.h"

#include <cmath>

namespace ParameterText
{
namespace
{
    /** The framework's reader sums the exponent's digits into an int, which ten digits overflow;
        four already reach past every double. */
    bool exponentFitsTheReader (const juce::String& number)
    {
        const auto exponentStart = number.indexOfAnyOf ("eE");
        return exponentStart < 0 || number.substring (exponentStart + 1).trimCharactersAtStart ("+-0").length() <= 4;
    }

    /** The number the text holds, when nothing follows it but the unit given (in any case). */
    std::optional<double> parseNumber (const juce::String& text, const juce::String& unit = {})
    {
        auto trimmed = text.trim();

        if (unit.isNotEmpty() && trimmed.endsWithIgnoreCase (unit))
            trimmed = trimmed.dropLastCharacters (unit.length()).trimEnd();

        // Typed entry may use a decimal comma; the formatters never write one.
        trimmed = trimmed.replaceCharacter (',', '.');

        if (! trimmed.containsAnyOf ("0123456789") || ! trimmed.containsOnly ("0123456789.+-eE")
            || ! exponentFitsTheReader (trimmed))
            return std::nullopt;

        auto end = trimmed.getCharPointer();
        const auto value = juce::CharacterFunctions::readDoubleValue (end);

        if (! end.isEmpty() || ! std::isfinite (value))
            return std::nullopt;

        return value;
    }

    std::optional<float> parseSeconds (const juce::String& text)
    {
        if (text.trim().endsWithIgnoreCase ("ms"))
        {
            if (const auto milliseconds = parseNumber (text, "ms"))
                return (float) (*milliseconds / 1000.0);

            return std::nullopt;
        }

        if (const auto value = parseNumber (text, "s"))
            return (float) *value;

        return std::nullopt;
    }

    std::optional<float> parseScaled (const juce::String& text, const juce::String& unit, double scale)
    {
        if (const auto value = parseNumber (text, unit))
            return (float) (*value * scale);

        return std::nullopt;
    }

    std::optional<float> parseOnOff (const juce::String& text)
    {
        const auto trimmed = text.trim();

        if (trimmed.equalsIgnoreCase ("on"))
            return 1.0f;

        if (trimmed.equalsIgnoreCase ("off"))
            return 0.0f;

        return parseScaled (trimmed, {}, 1.0);
    }

    std::optional<float> parsePresetName (const juce::String& text)
    {
        const auto trimmed = text.trim();

        for (const auto& preset : factoryPresets)
            if (trimmed.equalsIgnoreCase (preset.name))
                return (float) preset.id;

        return parseScaled (trimmed, {}, 1.0);
    }

    juce::String presetName (float value)
    {
        const auto id = juce::roundToInt (value);

        if (const auto* preset = findFactoryPreset (id))
            return preset->name;

        return juce::String (id);
    }
}

juce::String format (ParameterUnit unit, float value)
{
    switch (unit)
    {
        case ParameterUnit::seconds:    return juce::String (value, 2) + " s";
        case ParameterUnit::percent:    return juce::String (value * 100.0f, 1) + " %";
        case ParameterUnit::plain:      return juce::String (value, 2);
        case ParameterUnit::hertz:      return juce::String (value, 2) + " Hz";
        case ParameterUnit::onOff:      return value >= 0.5f ? "On" : "Off";
        case ParameterUnit::presetName: return presetName (value);
    }

    return {};
}

std::optional<float> parse (ParameterUnit unit, const juce::String& text)
{
    switch (unit)
    {
        case ParameterUnit::seconds:    return parseSeconds (text);
        case ParameterUnit::percent:    return parseScaled (text, "%", 0.01);
        case ParameterUnit::plain:      return parseScaled (text, {}, 1.0);
        case ParameterUnit::hertz:      return parseScaled (text, "Hz", 1.0);
        case ParameterUnit::onOff:      return parseOnOff (text);
        case ParameterUnit::presetName: return parsePresetName (text);
    }

    return std::nullopt;
}
}
