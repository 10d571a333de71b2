#pragma once

#include <array>
#include <cstddef>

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
};

inline constexpr std::array<SyncDivision, 10> syncDivisions
{{
    { "1/32", 0.03125f, 0.046875f },
    { "1/16", 0.0625f,  0.09375f  },
    { "1/8",  0.125f,   0.1875f   },
    { "1/4",  0.25f,    0.375f    },
    { "1/2",  0.5f,     0.75f     },
    { "1/1",  1.0f,     1.125f    },
    { "x4",   4.0f,     1.5f      },
    { "x8",   8.0f,     6.0f      },
    { "x16",  16.0f,    12.0f     },
    { "x32",  32.0f,    0.0f      },   // taken when no row above matches
}};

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
