#include "FastMath.h"

#include <gtest/gtest.h>

#include <cstring>

// Every float phase from 1/64 up to 1 (all 50 million of them), and a dense sweep below: the
// LFO's sine is the library's sinf bit for bit, though sinf is not always correctly rounded.
TEST (FastMath, LfoSineIsSinfOverEveryPhase)
{
    std::int64_t evaluated = 0, different = 0;

    const auto check = [&] (float phase)
    {
        const auto argument = 6.2831855f * phase;
        different += FastMath::sinOfTurn (argument) != std::sin (argument) ? 1 : 0;
        ++evaluated;
    };

    for (auto phase = 1.0f / 64.0f; phase <= 1.0f; phase = std::nextafter (phase, 2.0f))
        check (phase);

    for (int i = 0; i < 1 << 22; ++i)
        check ((float) i / (float) (1 << 28));

    EXPECT_EQ (different, 0) << "of " << evaluated;

    for (const auto outside : { -0.5f, 6.3f, 100.0f })
        EXPECT_EQ (FastMath::sinOfTurn (outside), std::sin (outside));
}

TEST (FastMath, CosineMatchesTheLibraryOverTheCentreRange)
{
    double worst = 0.0;

    for (int i = 0; i <= 4000000; ++i)
    {
        const auto x = FastMath::pi * i / 4000000.0;
        worst = std::max (worst, std::abs (FastMath::cosineOfHalfTurn (x) - std::cos (x)));
    }

    EXPECT_LT (worst, 1.0e-13);
}

TEST (FastMath, TangentMatchesTheLibraryOverTheBandwidthRange)
{
    double worst = 0.0;

    for (int i = 1; i <= 4000000; ++i)
    {
        const auto w = FastMath::pi * i / 4000000.0;   // the centre's angle, up to Nyquist
        const auto expected = std::tan (w / 20.0);      // half the bandwidth, a tenth of the centre
        worst = std::max (worst, std::abs (FastMath::tangentOfTwentieth (w) - expected) / expected);
    }

    EXPECT_LT (worst, 1.0e-13);   // relative
    EXPECT_EQ (FastMath::tangentOfTwentieth (0.0), 0.0);
}
