#include "ToneSweep.h"
#include "ToneFilter.h"

// The body must be inlined into each instruction-set variant, or the AVX2 variant would call a
// baseline copy and gain nothing.
#if defined (__GNUC__) || defined (__clang__)
 #define TREVASK_ALWAYS_INLINE inline __attribute__ ((always_inline))
#elif defined (_MSC_VER)
 #define TREVASK_ALWAYS_INLINE __forceinline
#else
 #define TREVASK_ALWAYS_INLINE inline
#endif

namespace
{
    // Written once, compiled for each instruction set below. The arithmetic is that of the
    // sample-by-sample path, operation for operation, so wider vectors change no result; no
    // variant enables fused multiply-add, which would.
    TREVASK_ALWAYS_INLINE bool designRunBody (const float* envelope, const float* lfoArgument, int count, float lfoDepth,
                                              double radiansPerHertz, float* centre, float* b0, float* a1, float* a2) noexcept
    {
        double angle[ToneSweep::longestRun];
        int askLibrary[ToneSweep::longestRun];

        // Where the sine lies so near a float rounding boundary that sinf may round it either
        // way, the library is asked, unless both floats around the boundary give the same
        // centre: the sine serves the centre alone, so that saves most of those calls.
        for (int j = 0; j < count; ++j)
        {
            const auto exact = FastMath::sinOfPositiveTurn ((double) lfoArgument[j]);
            const auto nearest = (float) exact;
            const auto other = (float) (exact + (exact - (double) nearest));   // the float across the boundary
            const auto nearestCentre = ToneSweep::centreFrequency (0.5f + 0.5f * nearest, envelope[j], lfoDepth);
            const auto otherCentre = ToneSweep::centreFrequency (0.5f + 0.5f * other, envelope[j], lfoDepth);
            const auto ambiguous = FastMath::nearFloatRoundingBoundaryInUlps (exact, FastMath::sinfAmbiguityInUlps, FastMath::foldingError);

            centre[j] = nearestCentre;
            askLibrary[j] = ambiguous & ((nearestCentre != otherCentre) | (nearest == other)) ? 1 : 0;
        }

        // Checked in loops of their own, each on one type and with bitwise ands: a mixed or
        // branching check would keep the loops around them from vectorising.
        auto argumentsInRange = true;

        for (int j = 0; j < count; ++j)
            argumentsInRange &= (lfoArgument[j] >= 0.0f) & (lfoArgument[j] <= (float) FastMath::twoPi);

        if (! argumentsInRange)
            return false;

        // The samples to ask about are gathered first, so the calls run without a branch
        // mispredicted on each of them.
        int toAsk[ToneSweep::longestRun];
        int numToAsk = 0;

        for (int j = 0; j < count; ++j)
        {
            toAsk[numToAsk] = j;
            numToAsk += askLibrary[j];
        }

        for (int k = 0; k < numToAsk; ++k)
        {
            const auto j = toAsk[k];
            centre[j] = ToneSweep::centreFrequency (0.5f + 0.5f * std::sin (lfoArgument[j]), envelope[j], lfoDepth);
        }

        for (int j = 0; j < count; ++j)
            angle[j] = centre[j] * radiansPerHertz;

        auto anglesInRange = true;

        for (int j = 0; j < count; ++j)
            anglesInRange &= (angle[j] >= 0.0) & (angle[j] <= FastMath::pi);

        if (! anglesInRange)
            return false;

        for (int j = 0; j < count; ++j)
        {
            const auto design = ToneCoefficients::designBelowNyquist (angle[j]);
            b0[j] = (float) design.b0;
            a1[j] = (float) design.a1;
            a2[j] = (float) design.a2;
        }

        return true;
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

    return designRunPortable (envelope, lfoArgument, count, lfoDepth, radiansPerHertz, centre, b0, a1, a2);
}

bool ToneSweep::designRunPortable (const float* envelope, const float* lfoArgument, int count, float lfoDepth, double radiansPerHertz,
                                   float* centre, float* b0, float* a1, float* a2) noexcept
{
    return designRunBody (envelope, lfoArgument, count, lfoDepth, radiansPerHertz, centre, b0, a1, a2);
}
