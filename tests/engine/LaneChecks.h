#pragma once

// Checks of the vector lanes and of the two filters stepped in them, included by one test file
// for each form of the lanes (the one this machine uses and the portable one), so both are held
// to the same scalar rules.

#include "ToneFilterPair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace
{
    std::uint32_t bitsOf (float value)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof (bits));
        return bits;
    }

    struct PairCase
    {
        const char* name;
        float inputLevel;    // noise in [-level, level]
        float centreHz;      // the design's centre; swept by a tenth around it
    };

    const PairCase pairCases[] { { "FullScaleAtTheFloor", 1.0f, 200.0f },
                                 { "QuietInTheMiddle", 1.0e-3f, 700.0f },
                                 { "NearTheThresholdHigh", 3.0e-8f, 3000.0f } };

    /** The pair against two scalar sections on noise with bursts of silence, output by output. */
    void expectPairMatchesScalarBitForBit (const PairCase& c)
    {
        std::mt19937 generator (11);
        std::uniform_real_distribution<float> noise (-c.inputLevel, c.inputLevel);
        std::uniform_real_distribution<float> sweep (0.9f, 1.1f);

        ToneFilter left, right;
        ToneFilterPair pair (left, right);
        int snapped = 0;

        for (int i = 0; i < 200000; ++i)
        {
            // Bursts of silence let the states ring down through the snap threshold.
            const auto silent = (i / 20000) % 2 == 1;
            const auto inLeft = silent ? 0.0f : noise (generator);
            const auto inRight = silent ? 0.0f : noise (generator);
            const auto design = ToneCoefficients::makeBandPass (c.centreHz * sweep (generator), 48000.0);
            design.applyTo (left);
            design.applyTo (right);

            const auto out = pair.process (FloatLanes::pair (inLeft, inRight), design.b0, design.a1, design.a2);
            const auto expectedLeft = left.processSample (inLeft);
            const auto expectedRight = right.processSample (inRight);

            ASSERT_EQ (bitsOf (out.lane0()), bitsOf (expectedLeft)) << c.name << ", sample " << i;
            ASSERT_EQ (bitsOf (out.lane1()), bitsOf (expectedRight)) << c.name << ", sample " << i;
            snapped += expectedLeft == 0.0f ? 1 : 0;
        }

        // The threshold was crossed: the comparison covered the snapped path, not just loud samples.
        EXPECT_GT (snapped, 100) << c.name;

        // The states handed back continue exactly like the scalar ones.
        ToneFilter leftAfter, rightAfter;
        pair.storeTo (leftAfter, &rightAfter);
        EXPECT_FLOAT_EQ (leftAfter.v1, left.v1) << c.name;
        EXPECT_FLOAT_EQ (rightAfter.v2, right.v2) << c.name;
    }

    /** Selects, masks and signs as ?:, comparisons and fabs give them, NaN included. */
    void expectLanesFollowTheScalarRules()
    {
        const auto nan = std::numeric_limits<float>::quiet_NaN();
        const auto values = FloatLanes::pair (-2.0f, nan);

        EXPECT_EQ (values.magnitude().lane0(), 2.0f);
        EXPECT_TRUE (std::isnan (values.magnitude().lane1()));

        // NaN compares false, so the choice falls on the second value there, as ?: does.
        const auto chosen = FloatLanes::whereGreater (FloatLanes::pair (1.0f, nan), FloatLanes::all (0.0f),
                                                      FloatLanes::all (5.0f), FloatLanes::all (7.0f));
        EXPECT_EQ (chosen.lane0(), 5.0f);
        EXPECT_EQ (chosen.lane1(), 7.0f);

        const auto kept = FloatLanes::whereGreater (FloatLanes::pair (1.0f, -1.0f), FloatLanes::all (0.0f),
                                                    FloatLanes::pair (3.0f, -4.0f), FloatLanes::all (0.0f));
        EXPECT_EQ (kept.lane0(), 3.0f);
        EXPECT_EQ (bitsOf (kept.lane1()), 0u);   // +0, not -0
        EXPECT_EQ (bitsOf ((-FloatLanes::all (0.0f)).lane0()), bitsOf (-0.0f));

        const auto sum = FloatLanes::pair (0.1f, 1.0e30f) * FloatLanes::pair (0.3f, 1.0e10f) - FloatLanes::all (0.7f);
        EXPECT_EQ (bitsOf (sum.lane0()), bitsOf (0.1f * 0.3f - 0.7f));
        EXPECT_EQ (sum.lane1(), std::numeric_limits<float>::infinity());
    }
}
