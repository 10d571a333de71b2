#pragma once

#include "FastMath.h"
#include "InstructionSets.h"

/** How the LFO and the envelope follower sweep the tone stage's centre frequency. */
namespace ToneSweep
{
    inline constexpr float lfoTwoPi = 6.2831855f;
    inline constexpr float cutoffFloor = 200.0f;
    inline constexpr float cutoffSpan = 1100.0f;

    /** The most samples designRun takes at once. */
    inline constexpr int longestRun = 64;

    /** The centre for one sample: the LFO's sine (0 to 1) blended towards the follower's level by the LFO knob. */
    inline float centreFrequency (float unipolarSine, float envelopeLevel, float lfoDepth) noexcept
    {
        const auto modulator = unipolarSine + (envelopeLevel - unipolarSine) * lfoDepth;
        return modulator * cutoffSpan + cutoffFloor;
    }

    /** The filters' coefficients for a run of at most longestRun samples, each from its follower
        level and LFO argument (2 pi times the phase): the centre goes to centre, and the band-pass
        coefficients to b0, a1 and a2 (b1 is 0 and b2 is -b0). The same numbers as the design
        sample by sample, computed as vector code in the instruction set asked for (or the widest
        this processor runs, if narrower), with the same results in every set; the LFO's sine is
        sinf's, with the library asked where sinf's rounding is in doubt and matters. Returns
        false when an argument lies outside [0, 2 pi] or a centre above Nyquist, which need the
        library's functions: the outputs are then meaningless. */
    bool designRun (InstructionSet set, const float* envelope, const float* lfoArgument, int count, float lfoDepth,
                    double radiansPerHertz, float* centre, float* b0, float* a1, float* a2) noexcept;
}
