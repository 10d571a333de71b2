#pragma once

#include "ParameterIDs.h"

#include <array>
#include <string_view>

/** Where one of the window's knobs stops and how far apart its steps are. Every knob stops at 0.1,
    above the parameter's own 0, and a factory preset goes through the knob: so a preset stored
    below a knob's floor sets the floor, in the window and in the preset files made from it. */
struct KnobRange
{
    const char* parameterId;
    double minimum, maximum, interval;
};

/** The six knobs, from left to right. */
inline constexpr std::array<KnobRange, 6> knobRanges
{{
    { ParameterIDs::balance,   0.1, 1.0, 0.01 },
    { ParameterIDs::delay,     0.1, 2.0, 0.05 },
    { ParameterIDs::feedback,  0.1, 0.9, 0.01 },
    { ParameterIDs::lfo,       0.1, 1.0, 0.01 },
    { ParameterIDs::frequency, 0.1, 5.0, 0.01 },
    { ParameterIDs::mix,       0.1, 1.0, 0.01 },
}};

/** The knob of a parameter, or nullptr when the window has none for it. */
constexpr const KnobRange* findKnobRange (std::string_view parameterId) noexcept
{
    for (const auto& range : knobRanges)
        if (parameterId == range.parameterId)
            return &range;

    return nullptr;
}
