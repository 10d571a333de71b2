#pragma once

#include <array>

/** The names of the two choices' values, in the order of their parameters' values (0, 1, 2):
    how hosts show and read them, and how the window labels them. */
namespace ChoiceNames
{
    inline constexpr std::array<const char*, 3> changes { "Step", "Smooth", "Tape" };
    inline constexpr std::array<const char*, 3> feel    { "Straight", "Dotted", "Triplet" };
}
