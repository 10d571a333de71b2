#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

/** The note divisions that a synced delay snaps to.

    Times and thresholds are multiples of W, the length of a whole note in seconds (240 / bpm).
    A "delay" value picks the first row whose threshold it is strictly below, or the last row.
    The thresholds are not all midway between neighbours: "1/1" and "x4" share the band up to
    1.5 W, and "x8" covers everything from 1.5 W to 6 W.
*/
struct SyncDivision
{
    const char* name;
    float timeFactor;       // division length = W * timeFactor
    float thresholdFactor;  // "delay" must be below W * thresholdFactor to pick this row
    const char* dottedName;
    const char* tripletName;
};

inline constexpr std::array<SyncDivision, 10> syncDivisions
{{
    { "1/32", 0.03125f, 0.046875f, "1/32.", "1/32T" },
    { "1/16", 0.0625f,  0.09375f,  "1/16.", "1/16T" },
    { "1/8",  0.125f,   0.1875f,   "1/8.",  "1/8T"  },
    { "1/4",  0.25f,    0.375f,    "1/4.",  "1/4T"  },
    { "1/2",  0.5f,     0.75f,     "1/2.",  "1/2T"  },
    { "1/1",  1.0f,     1.125f,    "1/1.",  "1/1T"  },
    { "x4",   4.0f,     1.5f,      "x4.",   "x4T"   },
    { "x8",   8.0f,     6.0f,      "x8.",   "x8T"   },
    { "x16",  16.0f,    12.0f,     "x16.",  "x16T"  },
    { "x32",  32.0f,    0.0f,      "x32.",  "x32T"  },   // taken when no row above matches
}};

/** The feel of a synced delay: the division the "delay" value picks lasts its straight length, half
    as long again (dotted, named with a trailing ".") or two thirds of it (triplet, a trailing "T").
    The feel changes only the length; which division a value picks stays as it is when straight. */
enum class SyncFeel { straight, dotted, triplet };

inline constexpr std::array<float, 3> syncFeelLengthFactors { 1.0f, 1.5f, 2.0f / 3.0f };

constexpr float lengthFactorOf (SyncFeel feel) noexcept
{
    return syncFeelLengthFactors[(std::size_t) feel];
}

constexpr const char* nameOf (const SyncDivision& division, SyncFeel feel) noexcept
{
    return feel == SyncFeel::dotted ? division.dottedName : feel == SyncFeel::triplet ? division.tripletName : division.name;
}

/** Index into syncDivisions for a "delay" value in seconds and a whole-note length W in seconds. */
constexpr std::size_t findSyncDivision (float delaySeconds, float wholeNoteSeconds) noexcept
{
    for (std::size_t i = 0; i + 1 < syncDivisions.size(); ++i)
        if (delaySeconds < wholeNoteSeconds * syncDivisions[i].thresholdFactor)
            return i;

    return syncDivisions.size() - 1;
}

/** A "delay" value that selects row index at a whole-note length W: the division's own length where
    that selects it, so switching sync off keeps the time heard; otherwise (x4, x8 and x16, whose own
    lengths lie past their bands) the start of its band, the same product findSyncDivision tests. */
constexpr float delaySelectingSyncDivision (std::size_t index, float wholeNoteSeconds) noexcept
{
    const auto ownLength = wholeNoteSeconds * syncDivisions[index].timeFactor;

    if (index == 0 || findSyncDivision (ownLength, wholeNoteSeconds) == index)
        return ownLength;

    return wholeNoteSeconds * syncDivisions[index - 1].thresholdFactor;
}

/** A division as a name gives it: its row, and the feel its mark asks for; a straight name has no
    mark and so asks for none, and any feel takes it. */
struct NamedDivision
{
    std::size_t index;
    std::optional<SyncFeel> feel;
};

namespace SyncDivisionNames
{
    constexpr bool sameIgnoringCase (std::string_view a, std::string_view b) noexcept
    {
        if (a.size() != b.size())
            return false;

        for (std::size_t i = 0; i < a.size(); ++i)
        {
            const auto lower = [] (char c) { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; };

            if (lower (a[i]) != lower (b[i]))
                return false;
        }

        return true;
    }
}

/** The division a name gives, in any case: "1/8", "1/8." (dotted) or "1/8T" (triplet); nothing
    for a name of no division. */
constexpr std::optional<NamedDivision> findDivisionNamed (std::string_view name) noexcept
{
    for (std::size_t index = 0; index < syncDivisions.size(); ++index)
    {
        const auto& division = syncDivisions[index];

        if (SyncDivisionNames::sameIgnoringCase (name, division.name))
            return NamedDivision { index, std::nullopt };

        if (SyncDivisionNames::sameIgnoringCase (name, division.dottedName))
            return NamedDivision { index, SyncFeel::dotted };

        if (SyncDivisionNames::sameIgnoringCase (name, division.tripletName))
            return NamedDivision { index, SyncFeel::triplet };
    }

    return std::nullopt;
}
