#pragma once

#include "ParameterTable.h"

#include <juce_core/juce_core.h>

#include <optional>

/** The texts hosts show for the parameters in automation lanes, generic editors and typed entry,
    and the reading of what a user types there. A reader accepts what its formatter writes and a
    plain number in the unit shown ("400 ms" too, for seconds); text it cannot read gives nothing. */
namespace ParameterText
{
    /** "0.40 s", "70.0 %", "1.00", "2.00 Hz", "Off"/"On", a preset's name or its number, a choice's name. */
    juce::String format (ParameterUnit unit, float value);

    /** The value in the parameter's own terms (seconds, 0 to 1, hertz, 0/1, a preset number, a choice's index). */
    std::optional<float> parse (ParameterUnit unit, const juce::String& text);
}
