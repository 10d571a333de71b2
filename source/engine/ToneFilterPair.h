#pragma once

#include "FloatLanes.h"
#include "ToneFilter.h"

/** Both channels' band-pass sections stepped together, one in each lane, as a run of the swept
    filter uses them: they share each sample's coefficients (b0, a1, a2; b1 is 0 and b2 is -b0),
    and the inputs are finite. Each lane's output is ToneFilter::processSample's bit for bit.

    b1 * in is a zero that drops out of v1 exactly, which takes an operation off the chain that
    each sample waits for. The snap of outputs within the threshold to zero is a mask, not a
    branch on the output's sign, and it chooses between the next states with and without this
    output rather than zeroing the output first, so that its comparison runs beside the multiply
    instead of before it. The states then differ from the general form's at most in the sign of
    a zero, which the snap erases before it can reach an output. */
namespace TREVASK_FLOAT_LANES_FORM
{
class ToneFilterPair
{
public:
    ToneFilterPair (const ToneFilter& first, const ToneFilter& second) noexcept
        : v1 (FloatLanes::pair (first.v1, second.v1)), v2 (FloatLanes::pair (first.v2, second.v2))
    {
    }

    /** Puts lane 0's state back into first, and lane 1's into second where there is one. */
    void storeTo (ToneFilter& first, ToneFilter* second) const noexcept
    {
        first.v1 = v1.lane0();
        first.v2 = v2.lane0();

        if (second != nullptr)
        {
            second->v1 = v1.lane1();
            second->v2 = v2.lane1();
        }
    }

    /** One sample on both lanes with this sample's coefficients; the outputs are in lanes 0 and 1. */
    FloatLanes process (FloatLanes in, float b0, float a1, float a2) noexcept
    {
        const auto gain = FloatLanes::all (b0);
        const auto unsnapped = gain * in + v1;
        const auto magnitude = unsnapped.magnitude();
        const auto threshold = FloatLanes::all (ToneFilter::snapThreshold);
        const auto fedForward = -(gain * in);

        v1 = FloatLanes::whereGreater (magnitude, threshold, v2 - FloatLanes::all (a1) * unsnapped, v2);
        v2 = FloatLanes::whereGreater (magnitude, threshold, fedForward - FloatLanes::all (a2) * unsnapped, fedForward);
        return FloatLanes::whereGreater (magnitude, threshold, unsnapped, FloatLanes::all (0.0f));
    }

private:
    FloatLanes v1, v2;
};
}

using ToneFilterPair = TREVASK_FLOAT_LANES_FORM::ToneFilterPair;
