#pragma once

#include <algorithm>
#include <cmath>

/** Where the lines are read while the delay time changes, one sample at a time, in samples of delay.

    Smooth fades from the time the output reads to the newest target along a raised cosine, whose
    slope is zero at both ends, so chained fades join without a corner. Tape moves one head towards
    a target that itself ramps across each block: the head's speed eases towards a speed
    proportional to the distance left, never above the top speed, so that neither the pitch nor its
    bend jumps. The two time constants make that critically damped: the head does not overshoot.
    It settles on the target once within a thousandth of a sample, and nearly still. */
struct DelayGlide
{
    static constexpr float fadeSeconds = 0.03f;
    static constexpr float tapeTimeConstantSeconds = 0.05f;
    static constexpr float tapeSpeedTimeConstantSeconds = tapeTimeConstantSeconds / 4.0f;
    static constexpr float tapeTopSpeed = 0.5f;   // seconds of delay per second: pitch from half to one and a half times
    static constexpr double settledDistance = 0.001;

    // The time read now; while fading, the one faded out. In double: the tape head's steps near
    // the end of a slew are far below a float's resolution at a delay of seconds.
    double current = 0.0;
    float fadeTo = 0.0f;
    float fadeProgress = 0.0f;
    bool fading = false;
    float lastTarget = 0.0f;
    double speed = 0.0;     // tape: samples of delay per sample

    void settleAt (float delaySamples) noexcept
    {
        current = fadeTo = lastTarget = delaySamples;
        fadeProgress = 0.0f;
        speed = 0.0;
        fading = false;
    }

    bool isSettledAt (float delaySamples) const noexcept
    {
        return ! fading && speed == 0.0 && current == (double) delaySamples && lastTarget == delaySamples;
    }

    /** The two times to read and the weight of the second, for the next sample of a smooth change. */
    struct Reads { float first, second, secondWeight; };

    Reads nextSmooth (float target, float fadeStep) noexcept
    {
        const auto from = (float) current;

        if (! fading && from != target)
        {
            fading = true;
            fadeTo = target;
            fadeProgress = 0.0f;
        }

        if (! fading)
            return { from, from, 0.0f };

        fadeProgress += fadeStep;

        if (fadeProgress >= 1.0f)
        {
            current = fadeTo;
            fading = false;
            return { from, fadeTo, 1.0f };
        }

        const auto weight = 0.5f - 0.5f * std::cos (3.14159265f * fadeProgress);
        return { from, fadeTo, weight };
    }

    /** The head's time for the next sample of a tape change towards target, which rampedTarget
        reaches at the block's end. pull and ease are per-sample fractions of the two time constants. */
    float nextTape (float target, float rampedTarget, double pull, double ease, double topSpeed) noexcept
    {
        const auto wanted = std::clamp (((double) rampedTarget - current) * pull, -topSpeed, topSpeed);
        speed += (wanted - speed) * ease;
        current += speed;

        if (rampedTarget == target && std::abs ((double) target - current) < settledDistance && std::abs (speed) < settledDistance)
        {
            current = target;
            speed = 0.0;
        }

        return (float) current;
    }
};
