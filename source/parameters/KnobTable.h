#pragma once

#include "ParameterTable.h"
#include "ValueText.h"

#include <array>

/** One of the window's six knobs: which parameter it turns, where it stops, where it sits and what
    it is called. The window builds, lays out, names, describes and captions every knob from this
    row, and the factory preset files go through the knob's range as the window does.

    Every knob stops at 0.1, above the parameter's own 0, and a factory preset goes through the
    knob: so a preset stored below a knob's floor sets the floor, in the window and in the preset
    files made from it. The top of the range is the parameter's own. */
struct KnobRow
{
    const char* parameterId;
    double minimum, interval;

    int stripX;                          // the film strip's left edge; every knob is 64 × 64 at y 400
    float captionX;                      // the caption's left edge under it
    ValueText ValueTexts::* valueText;   // what the caption shows after the name

    const char* name;                    // its title for screen readers and tooltips; in capitals, its caption
    const char* description;

    constexpr const ParameterRow& parameter() const noexcept  { return *findParameterRow (parameterId); }

    /** The parameter's maximum as the decimal it is written as, to six places: 0.9f widened to
        double is 0.8999999762, and the knob stops at 0.9 itself. */
    constexpr double maximum() const noexcept
    {
        return (double) static_cast<long long> ((double) parameter().maximum * 1.0e6 + 0.5) / 1.0e6;
    }
};

/** The six knobs, from left to right, which is also the order Tab visits them in and the order of
    a factory preset's knobValuesOf. */
inline constexpr std::array<KnobRow, 6> knobTable
{{
    { ParameterIDs::balance,   0.1, 0.01, 10,  1.0f,   &ValueTexts::balanceText,   "Balance",    "Which input feeds the effect: 0 the left side only, 1 the right side only" },
    { ParameterIDs::delay,     0.1, 0.05, 85,  77.0f,  &ValueTexts::delayText,     "Delay",      "Echo time; with Sync on, a note value of the host's tempo" },
    { ParameterIDs::feedback,  0.1, 0.01, 160, 152.0f, &ValueTexts::feedbackText,  "Feedback",   "How much of each echo is sent back to the other side" },
    { ParameterIDs::lfo,       0.1, 0.01, 417, 410.0f, &ValueTexts::lfoText,       "LFO",        "What sweeps the tone filter: 0 the LFO, 1 the echo level" },
    { ParameterIDs::frequency, 0.1, 0.01, 492, 486.0f, &ValueTexts::frequencyText, "Frequency",  "Speed of the LFO" },
    { ParameterIDs::mix,       0.1, 0.01, 567, 561.0f, &ValueTexts::mixText,       "Mix",        "The dry sound against the echoes" },
}};
