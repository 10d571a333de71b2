#include "ToneSweep.h"
#include "ToneFilter.h"

namespace
{
    // Written once, compiled for each instruction set below. The arithmetic is that of the
    // sample-by-sample path, operation for operation, so wider vectors change no result; no
    // variant enables fused multiply-add, which would.
    inline __attribute__ ((always_inline)) bool designRunBody (const float* envelope, const float* lfoArgument, int count, float lfoDepth,
                                                               double radiansPerHertz, float* centre, float* b0, float* a1, float* a2) noexcept
    {
        double angle[ToneSweep::longestRun];

        for (int j = 0; j < count; ++j)
        {
            const auto sine = 0.5f + 0.5f * (float) FastMath::sinOfPositiveTurn ((double) lfoArgument[j]);
            centre[j] = ToneSweep::centreFrequency (sine, envelope[j], lfoDepth);
            angle[j] = centre[j] * radiansPerHertz;
        }

        // Checked in loops of their own, each on one type and with bitwise ands: a mixed or
        // branching check would keep these loops from vectorising.
        auto argumentsInRange = true;
        auto anglesInRange = true;

        for (int j = 0; j < count; ++j)
            argumentsInRange &= (lfoArgument[j] >= 0.0f) & (lfoArgument[j] <= (float) FastMath::twoPi);

        for (int j = 0; j < count; ++j)
            anglesInRange &= (angle[j] >= 0.0) & (angle[j] <= FastMath::pi);

        if (! (argumentsInRange && anglesInRange))
            return false;

        for (int j = 0; j < count; ++j)
        {
            const auto coefficients = ToneCoefficients::makeBandPassBelowNyquist (angle[j]);
            b0[j] = coefficients.b0;
            a1[j] = coefficients.a1;
            a2[j] = coefficients.a2;
        }

        return true;
    }

    bool designRunBaseline (const float* envelope, const float* lfoArgument, int count, float lfoDepth, double radiansPerHertz,
                            float* centre, float* b0, float* a1, float* a2) noexcept
    {
        return designRunBody (envelope, lfoArgument, count, lfoDepth, radiansPerHertz, centre, b0, a1, a2);
    }

   #if defined (__x86_64__) && (defined (__GNUC__) || defined (__clang__))
    __attribute__ ((target ("avx2")))
    bool designRunAvx2 (const float* envelope, const float* lfoArgument, int count, float lfoDepth, double radiansPerHertz,
                        float* centre, float* b0, float* a1, float* a2) noexcept
    {
        return designRunBody (envelope, lfoArgument, count, lfoDepth, radiansPerHertz, centre, b0, a1, a2);
    }

    // Asked once at load time; the check also confirms that the system saves the wide registers.
    const bool hasAvx2 = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0;
    }();
   #endif
}

bool ToneSweep::designRun (const float* envelope, const float* lfoArgument, int count, float lfoDepth, double radiansPerHertz,
                           float* centre, float* b0, float* a1, float* a2) noexcept
{
   #if defined (__x86_64__) && (defined (__GNUC__) || defined (__clang__))
    if (hasAvx2)
        return designRunAvx2 (envelope, lfoArgument, count, lfoDepth, radiansPerHertz, centre, b0, a1, a2);
   #endif

    return designRunBaseline (envelope, lfoArgument, count, lfoDepth, radiansPerHertz, centre, b0, a1, a2);
}
