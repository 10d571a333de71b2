#pragma once

#include <array>

/** One factory preset: the item ID and name shown in the preset box, and the six knob positions.
    Values below a knob's minimum are clamped by the knob, so "Hanging Left" ends up at 0.1 balance. */
struct FactoryPreset
{
    int id;
    const char* name;
    float balance, delay, feedback, lfo, frequency, mix;
};

inline constexpr std::array<FactoryPreset, 6> factoryPresets
{{
    { 1, "Default",        1.0f,  0.4f,  0.7f, 0.8f, 2.0f, 0.5f },
    { 2, "Saucy Solo",     1.0f,  0.2f,  0.7f, 0.8f, 2.0f, 0.4f },
    { 3, "Slapback",       0.5f,  0.15f, 0.1f, 0.8f, 2.0f, 0.4f },
    { 4, "Big & Bouncy",   1.0f,  1.0f,  0.9f, 0.8f, 5.0f, 0.6f },
    { 5, "Hanging Left",   0.01f, 0.6f,  0.5f, 0.8f, 4.0f, 0.6f },
    { 6, "Wild & Wobbley", 1.0f,  2.0f,  0.7f, 0.9f, 5.0f, 0.4f },
}};

/** The six stored values in the order of the window's knobs: balance, delay, feedback, lfo, frequency, mix. */
constexpr std::array<float, 6> knobValuesOf (const FactoryPreset& preset) noexcept
{
    return { preset.balance, preset.delay, preset.feedback, preset.lfo, preset.frequency, preset.mix };
}

/** The preset with this item ID, or nullptr when there is none. */
constexpr const FactoryPreset* findFactoryPreset (int id) noexcept
{
    for (const auto& preset : factoryPresets)
        if (preset.id == id)
            return &preset;

    return nullptr;
}
