#pragma once

#include <array>
#include <cmath>
#include <limits>

/** The arithmetic every path of the engine shares, one sample at a time; each path must round it
    in the same order to give the same bits. */
namespace SampleSteps
{
    // Non-finite samples enter the delay path as silence, so one bad sample cannot poison the
    // lines or the filters for good. NaN fails the comparison too.
    inline float finiteOrSilence (float sample) noexcept
    {
        return std::abs (sample) <= std::numeric_limits<float>::max() ? sample : 0.0f;
    }

    // fmodf (w - delay + L, L) for a value in [0, 2L): that is this one exact subtraction.
    inline float readPositionFor (int writePosition, float delaySamples, float length) noexcept
    {
        const auto position = (float) writePosition - delaySamples + length;
        return position >= length ? position - length : position;
    }

    // from + (to - from) * amount: the mixes, the tone blend and the interpolation all take this
    // form, and the recipe rounds each of them in this order.
    inline float crossfade (float from, float to, float amount) noexcept
    {
        return from + (to - from) * amount;
    }

    inline float interpolate (const float* line, int index, int next, float fraction) noexcept
    {
        return crossfade (line[index], line[next], fraction);
    }

    inline int nextPosition (int position, int length) noexcept
    {
        return position + 1 == length ? 0 : position + 1;
    }

    // Stereo splits the input between the lines by the balance; mono takes it whole (times one, exactly).
    template <int numChannels>
    std::array<float, 2> drySplitFor (float balance) noexcept
    {
        return { numChannels == 2 ? 1.0f - balance : 1.0f, balance };
    }
}
