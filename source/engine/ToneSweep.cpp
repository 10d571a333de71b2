#include "ToneSweep.h"
#include "InstructionSets.h"
#include "ToneFilter.h"

#include <cstdint>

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

        // The sines get a loop of their own: two short loops schedule better than one long one.
        double sine[ToneSweep::longestRun];

        for (int j = 0; j < count; ++j)
            sine[j] = FastMath::sinOfPositiveTurn ((double) lfoArgument[j]);

        // Where the sine lies so near a float rounding boundary that sinf may round it either
        // way, the library is asked, unless both floats around the boundary give the same
        // centre: the sine serves the centre alone, so that saves most of those calls.
        for (int j = 0; j < count; ++j)
        {
            const auto exact = sine[j];
            const auto nearest = (float) exact;
            const auto other = (float) (exact + (exact - (double) nearest));   // the float across the boundary
            const auto nearestCentre = ToneSweep::centreFrequency (0.5f + 0.5f * nearest, envelope[j], lfoDepth);
            const auto otherCentre = ToneSweep::centreFrequency (0.5f + 0.5f * other, envelope[j], lfoDepth);
            const auto ambiguous = FastMath::nearFloatRoundingBoundaryInUlps (exact, FastMath::sinfAmbiguityInUlps, FastMath::foldingError);

            centre[j] = nearestCentre;
            askLibrary[j] = ambiguous & ((nearestCentre != otherCentre) | (nearest == other)) ? 1 : 0;
        }

        // Checked in loops of their own, each on one type and with bitwise ands into an int: a
        // mixed or branching check would keep the loops around them from vectorising, and so
        // would a bool. NaN fails both comparisons, so it counts as outside.
        int argumentsInRange = 1;

        for (int j = 0; j < count; ++j)
            argumentsInRange &= (int) (lfoArgument[j] >= 0.0f) & (int) (lfoArgument[j] <= (float) FastMath::twoPi);

        if (argumentsInRange == 0)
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

        std::int64_t anglesInRange = 1;   // as wide as a double, so the comparison's lanes match

        for (int j = 0; j < count; ++j)
            anglesInRange &= (std::int64_t) (angle[j] >= 0.0) & (std::int64_t) (angle[j] <= FastMath::pi);

        if (anglesInRange == 0)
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

   #if TREVASK_HAS_WIDE_VARIANTS
    TREVASK_AVX2_VARIANT
    bool designRunAvx2 (const float* envelope, const float* lfoArgument, int count, float lfoDepth, double radiansPerHertz,
                        float* centre, float* b0, float* a1, float* a2) noexcept
    {
        return designRunBody (envelope, lfoArgument, count, lfoDepth, radiansPerHertz, centre, b0, a1, a2);
    }

    TREVASK_AVX512_VARIANT
    bool designRunAvx512 (const float* envelope, const float* lfoArgument, int count, float lfoDepth, double radiansPerHertz,
                          float* centre, float* b0, float* a1, float* a2) noexcept
    {
        return designRunBody (envelope, lfoArgument, count, lfoDepth, radiansPerHertz, centre, b0, a1, a2);
    }
   #endif

    bool designRunBaseline (const float* envelope, const float* lfoArgument, int count, float lfoDepth, double radiansPerHertz,
                            float* centre, float* b0, float* a1, float* a2) noexcept
    {
        return designRunBody (envelope, lfoArgument, count, lfoDepth, radiansPerHertz, centre, b0, a1, a2);
    }
}

bool ToneSweep::designRun (InstructionSet set, const float* envelope, const float* lfoArgument, int count, float lfoDepth,
                           double radiansPerHertz, float* centre, float* b0, float* a1, float* a2) noexcept
{
   #if TREVASK_HAS_WIDE_VARIANTS
    switch (InstructionSets::atMost (set))
    {
        case InstructionSet::avx512:  return designRunAvx512 (envelope, lfoArgument, count, lfoDepth, radiansPerHertz, centre, b0, a1, a2);
        case InstructionSet::avx2:    return designRunAvx2 (envelope, lfoArgument, count, lfoDepth, radiansPerHertz, centre, b0, a1, a2);
        case InstructionSet::baseline: break;
    }
   #else
    (void) set;
   #endif

    return designRunBaseline (envelope, lfoArgument, count, lfoDepth, radiansPerHertz, centre, b0, a1, a2);
}
