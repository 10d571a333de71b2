#pragma once

#include "ParameterIDs.h"

#include <array>
#include <string_view>

/** How a parameter's value reads in a host: the unit of its text. */
enum class ParameterUnit { seconds, percent, plain, hertz, onOff, presetName, changeMode, feel };

/** One host parameter: everything a host, a saved project and the tools know about it. */
struct ParameterRow
{
    const char* id;
    const char* name;
    float minimum, maximum, defaultValue;
    bool isInteger;   // the switches, the preset number and the choices are integers; the rest are continuous
    ParameterUnit unit;

    // False for the parameters earlier builds did not have: a saved block holds one only while it
    // differs from its default, so the block of a project that does not use it stays as those
    // builds wrote it, byte for byte.
    bool savedAtDefault = true;
};

/** The parameters in the order hosts list them. Saved projects and automation refer to the IDs,
    and a host's parameter indices follow this order, so neither may change: a new parameter goes
    at the end. */
inline constexpr std::array<ParameterRow, 11> parameterTable
{{
    { ParameterIDs::balance,   "Balance",   0.0f, 1.0f,  1.0f, false, ParameterUnit::plain },
    { ParameterIDs::delay,     "Delay",     0.0f, 2.0f,  0.4f, false, ParameterUnit::seconds },
    { ParameterIDs::feedback,  "Feedback",  0.0f, 0.9f,  0.7f, false, ParameterUnit::percent },
    { ParameterIDs::lfo,       "Lfo",       0.0f, 1.0f,  0.8f, false, ParameterUnit::percent },
    { ParameterIDs::frequency, "Frequency", 0.0f, 5.0f,  2.0f, false, ParameterUnit::hertz },
    { ParameterIDs::mix,       "Mix",       0.0f, 1.0f,  0.5f, false, ParameterUnit::percent },
    { ParameterIDs::sync,      "Sync",      0.0f, 1.0f,  0.0f, true,  ParameterUnit::onOff },
    { ParameterIDs::bypass,    "Bypass",    0.0f, 1.0f,  0.0f, true,  ParameterUnit::onOff },
    { ParameterIDs::presets,   "Presets",   1.0f, 10.0f, 1.0f, true,  ParameterUnit::presetName },
    { ParameterIDs::changes,   "Changes",   0.0f, 2.0f,  0.0f, true,  ParameterUnit::changeMode, false },
    { ParameterIDs::feel,      "Feel",      0.0f, 2.0f,  0.0f, true,  ParameterUnit::feel,       false },
}};

/** The row for an ID, or nullptr. */
constexpr const ParameterRow* findParameterRow (std::string_view id) noexcept
{
    for (const auto& row : parameterTable)
        if (id == row.id)
            return &row;

    return nullptr;
}
