#include "FastMath.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    std::int32_t orderedBits (float value)
    {
        std::int32_t bits;
        std::memcpy (&bits, &value, sizeof (bits));
        return bits < 0 ? std::numeric_limits<std::int32_t>::min() - bits : bits;
    }

    int ulpsBetween (float a, float b)
    {
        return std::abs (orderedBits (a) - orderedBits (b));
    }
}

// Every float phase from 1/64 up to 1 (all 50 million of them), and a dense sweep below: the
// LFO's sine is within the last bit of the library's sinf (which is itself not always correctly
// rounded), and is the correctly rounded sine in all but the rarest cases.
TEST (FastMath, LfoSineMatchesSinfOverEveryPhase)
{
    std::int64_t evaluated = 0, exact = 0;
    int worst = 0;

    const auto check = [&] (float phase)
    {
        const auto argument = 6.2831855f * phase;
        const auto fast = FastMath::sinOfTurn (argument);
        worst = std::max (worst, ulpsBetween (fast, std::sin (argument)));
        exact += fast == (float) std::sin ((double) argument) ? 1 : 0;
        ++evaluated;
    };

    for (auto phase = 1.0f / 64.0f; phase < 1.0f; phase = std::nextafter (phase, 2.0f))
        check (phase);

    for (int i = 0; i < 1 << 22; ++i)
        check ((float) i / (float) (1 << 28));

    EXPECT_LE (worst, 1);
    EXPECT_GE ((double) exact / (double) evaluated, 0.9999);
}

TEST (FastMath, CosineMatchesTheLibraryOverTheCentreRange)
{
    double worst = 0.0;

    for (int i = 0; i <= 4000000; ++i)
    {
        const auto x = FastMath::pi * i / 4000000.0;
        worst = std::max (worst, std::abs (FastMath::cosine (x) - std::cos (x)));
    }

    EXPECT_LT (worst, 1.0e-12);

    for (const auto outside : { -0.5, 3.2, 100.0, 1.0e6 })
        EXPECT_EQ (FastMath::cosine (outside), std::cos (outside));
}

TEST (FastMath, TangentMatchesTheLibraryOverTheBandwidthRange)
{
    double worst = 0.0;

    for (int i = 0; i <= 4000000; ++i)
    {
        const auto x = 0.2 * i / 4000000.0;
        worst = std::max (worst, std::abs (FastMath::tangent (x) - std::tan (x)));
    }

    EXPECT_LT (worst, 1.0e-12);

    for (const auto outside : { 0.2000001, 1.0, 1.5550883635269477 })
        EXPECT_EQ (FastMath::tangent (outside), std::tan (outside));
}
