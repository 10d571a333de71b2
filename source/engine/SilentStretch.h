#pragma once

#include "FloatBits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

/** What a stretch of silence does to the engine's state when the lines and the filters already
    hold nothing: the LFO phase and the follower still move, and they must land on exactly the
    values that running every sample would give, or the first sound after the silence would be
    filtered differently. These give those values without one dependent operation per sample. */
namespace SilentStretch
{
    using FloatBits::bitsOf;
    using FloatBits::fromBits;

    /** The LFO's phase one sample on, in [0, 1). */
    inline float advancePhase (float phase, float increment) noexcept
    {
        const auto next = phase + increment;
        return next >= 1.0f ? next - 1.0f : next;
    }

    /** The phase after count calls of advancePhase, bit for bit.

        Inside one binade [2^e, 2^(e+1)) every float is a multiple of the same step u, so adding
        the increment adds it rounded to a multiple of u: the same amount each sample. The one
        exception is an increment halfway between two multiples, where rounding to even depends
        on the phase's last bit; after one such step that bit is even and stays even, so from the
        second step taken inside a binade on, every step is the same. Those are jumped over in
        one multiplication, with a margin of a step before the sum could reach the next binade;
        the steps near a binade's edge, the wrap and anything unusual go one by one. */
    inline float phaseAfter (float phase, float increment, int count) noexcept
    {
        const auto binadeOf = [] (float value) { return bitsOf (value) >> 23; };
        const auto jumpable = increment >= std::numeric_limits<float>::min() && std::isfinite (increment);

        while (count > 0)
        {
            const auto before = phase;
            phase = advancePhase (phase, increment);
            --count;

            if (count == 0 || ! jumpable || phase <= before || before < std::numeric_limits<float>::min()
                || binadeOf (before) != binadeOf (phase))
                continue;

            // phase was reached by a step inside its binade: the next step's size holds from here.
            const auto settled = phase;
            phase = advancePhase (phase, increment);
            --count;

            if (count == 0 || phase <= settled || binadeOf (settled) != binadeOf (phase))
                continue;

            const auto step = (double) phase - (double) settled;   // exact: both share the binade's grid
            const auto top = (double) fromBits ((binadeOf (phase) + 1) << 23);
            const auto room = std::floor ((top - (double) increment - (double) phase) / step) - 1.0;

            if (room < 1.0)
                continue;

            // At most 2^24 steps of at most 2^24 grid units fit below top: the product is exact.
            const auto steps = (int) std::min ((double) count, room);
            phase = (float) ((double) phase + (double) steps * step);
            count -= steps;
        }

        return phase;
    }

    /** The follower's level after count samples of silence, each of which multiplies it by fall
        (the rise and the input drop out exactly), bit for bit.

        The usual rates round fall to the float just below one, 1 - 2^-24, and multiplying any
        normal float above the smallest by it gives the float just below: the level's bits count
        down by one a sample, which is a subtraction for the whole stretch. Within count samples
        of the smallest normal float (where flushing to zero, or not, decides), and for other
        coefficients, it goes sample by sample, and stops early once a sample changes nothing. */
    inline float levelAfter (float level, float fall, int count) noexcept
    {
        constexpr auto smallestNormalBits = std::uint32_t { 0x00800000 };
        const auto bits = bitsOf (level);

        if (fall == 1.0f - 0x1.0p-24f && level >= std::numeric_limits<float>::min() && std::isfinite (level)
            && bits - smallestNormalBits >= (std::uint32_t) count)
            return fromBits (bits - (std::uint32_t) count);

        for (int i = 0; i < count; ++i)
        {
            const auto next = fall * level;

            if (next == level)
                break;

            level = next;
        }

        return level;
    }

    /** The index of the first sample that is not exactly zero (either sign), or count. Sound
        is found at the first sample without a look at the rest; silence is checked in chunks. */
    inline int firstSound (const float* samples, int count) noexcept
    {
        constexpr int chunk = 32;
        int start = 0;

        if (count > 0 && samples[0] != 0.0f)
            return 0;

        for (; start + chunk <= count; start += chunk)
        {
            auto magnitudes = std::uint32_t { 0 };

            for (int j = 0; j < chunk; ++j)
                magnitudes |= bitsOf (samples[start + j]) & 0x7fffffffu;

            if (magnitudes != 0)
                break;
        }

        for (; start < count; ++start)
            if (samples[start] != 0.0f)
                return start;

        return count;
    }
}
