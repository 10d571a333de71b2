#include "ParameterText.h"

#include "ChoiceNames.h"
#include "FactoryPresets.h"

#include <cmath>
#include <limits>

namespace ParameterText
{
namespace
{
    /** The framework's reader sums the exponent's digits into an int, which ten digits overflow.
        Four already reach past every double in either direction, so a longer exponent is cut to
        9999 with its sign: the number is as far out of range, or as close to zero, as before. A
        number with no digit but 0 before its exponent is zero, which the reader does not see
        behind a large exponent, so that exponent goes. */
    juce::String withExponentTheReaderTakes (const juce::String& number)
    {
        const auto exponentStart = number.indexOfAnyOf ("eE");

        if (exponentStart < 0)
            return number;

        if (! number.substring (0, exponentStart).containsAnyOf ("123456789"))
            return number.substring (0, exponentStart);

        const auto exponent = number.substring (exponentStart + 1);
        const auto hasSign = exponent.startsWithChar ('+') || exponent.startsWithChar ('-');
        const auto digits = exponent.substring (hasSign ? 1 : 0);

        if (digits.isEmpty() || ! digits.containsOnly ("0123456789") || digits.trimCharactersAtStart ("0").length() <= 4)
            return number;

        return number.substring (0, exponentStart + 1) + (exponent.startsWithChar ('-') ? "-9999" : "9999");
    }

    /** The number the text holds, when nothing follows it but the unit given (in any case). A number
        beyond a float's range reads as the largest float of its sign, so that however large a typed
        number is, it ends at the nearer end of a parameter's range (and converts to float safely). */
    std::optional<double> parseNumber (const juce::String& text, const juce::String& unit = {})
    {
        auto trimmed = text.trim();

        if (unit.isNotEmpty() && trimmed.endsWithIgnoreCase (unit))
            trimmed = trimmed.dropLastCharacters (unit.length()).trimEnd();

        // Typed entry may use a decimal comma; the formatters never write one.
        trimmed = trimmed.replaceCharacter (',', '.');

        if (! trimmed.containsAnyOf ("0123456789") || ! trimmed.containsOnly ("0123456789.+-eE"))
            return std::nullopt;

        const auto readable = withExponentTheReaderTakes (trimmed);
        auto end = readable.getCharPointer();
        const auto value = juce::CharacterFunctions::readDoubleValue (end);

        if (! end.isEmpty() || std::isnan (value))
            return std::nullopt;

        constexpr auto largest = (double) std::numeric_limits<float>::max();
        return juce::jlimit (-largest, largest, value);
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

    /** A choice's value from its name (in any case) or its number. */
    template <std::size_t numChoices>
    std::optional<float> parseChoice (const std::array<const char*, numChoices>& names, const juce::String& text)
    {
        const auto trimmed = text.trim();

        for (std::size_t index = 0; index < names.size(); ++index)
            if (trimmed.equalsIgnoreCase (names[index]))
                return (float) index;

        return parseScaled (trimmed, {}, 1.0);
    }

    template <std::size_t numChoices>
    juce::String choiceName (const std::array<const char*, numChoices>& names, float value)
    {
        return names[(std::size_t) juce::jlimit (0, (int) numChoices - 1, juce::roundToInt (value))];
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
        case ParameterUnit::changeMode: return choiceName (ChoiceNames::changes, value);
        case ParameterUnit::feel:       return choiceName (ChoiceNames::feel, value);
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
        case ParameterUnit::changeMode: return parseChoice (ChoiceNames::changes, text);
        case ParameterUnit::feel:       return parseChoice (ChoiceNames::feel, text);
    }

    return std::nullopt;
}
}
