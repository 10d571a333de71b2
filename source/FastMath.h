#pragma once

#include <cmath>

/** The sine, cosine and tangent the tone stage needs every sample, as short polynomials over the
    small ranges they see there. Each agrees with the library function to better than 1e-13 in
    double, so the results rounded to float are the library's in all but the rarest cases;
    arguments outside the fast ranges fall back to the library. */
namespace FastMath
{
    inline constexpr double pi = 3.141592653589793;
    inline constexpr double halfPi = 1.5707963267948966;
    inline constexpr double twoPi = 6.283185307179586;

    /** c[0] + c[1] y + ... + c[8] y^8 by Estrin's scheme: the same result as Horner's rule to
        within rounding, but with a third of its dependency chain, which is what limits a loop
        that evaluates three of these per sample. */
    inline double polynomialOfDegree8 (const double (&c)[9], double y) noexcept
    {
        const auto y2 = y * y;
        const auto y4 = y2 * y2;
        const auto low = (c[0] + c[1] * y) + (c[2] + c[3] * y) * y2;
        const auto high = (c[4] + c[5] * y) + (c[6] + c[7] * y) * y2;
        return low + (high + c[8] * y4) * y4;
    }

    /** sin (x) for |x| <= pi/2: the Taylor series to x^17; its remainder is below 5e-14 there. */
    inline double sinNearZero (double x) noexcept
    {
        static constexpr double c[9] { 1.0, -1.0 / 6.0, 1.0 / 120.0, -1.0 / 5040.0, 1.0 / 362880.0, -1.0 / 39916800.0,
                                       1.0 / 6227020800.0, -1.0 / 1307674368000.0, 1.0 / 355687428096000.0 };
        return x * polynomialOfDegree8 (c, x * x);
    }

    /** sin (x) for x in [0, 2 pi], folded onto [-pi/2, pi/2] by selects rather than branches, so
        that a loop of these vectorises. */
    inline double sinOfPositiveTurn (double x) noexcept
    {
        // Both arms are computed up front: the compiler will not compute them speculatively itself.
        const auto wrapped = x - twoPi;
        const auto mirrored = pi - x;
        const auto folded = x > 1.5 * pi ? wrapped : (x > halfPi ? mirrored : x);
        return sinNearZero (folded);
    }

    /** cos (x) for x in [0, pi]. */
    inline double cosineOfHalfTurn (double x) noexcept
    {
        return sinNearZero (halfPi - x);
    }

    /** cos (x), fast for x in [0, pi]. */
    inline double cosine (double x) noexcept
    {
        return x >= 0.0 && x <= pi ? cosineOfHalfTurn (x) : std::cos (x);
    }

    /** tan (x) for x in [0, 0.2], where the series to x^17 is good to 1e-16. */
    inline double tangentNearZero (double x) noexcept
    {
        static constexpr double c[9] { 1.0, 1.0 / 3.0, 2.0 / 15.0, 17.0 / 315.0, 62.0 / 2835.0, 1382.0 / 155925.0,
                                       21844.0 / 6081075.0, 929569.0 / 638512875.0, 6404582.0 / 10854718875.0 };
        return x * polynomialOfDegree8 (c, x * x);
    }

    /** tan (x), fast for x in [0, 0.2]. */
    inline double tangent (double x) noexcept
    {
        return x >= 0.0 && x <= 0.2 ? tangentNearZero (x) : std::tan (x);
    }

    /** sinf (argument) for an argument in [0, 2 pi]: evaluated in double, then rounded once. */
    inline float sinOfTurn (float argument) noexcept
    {
        return argument >= 0.0f && argument <= (float) twoPi ? (float) sinOfPositiveTurn ((double) argument)
                                                             : std::sin (argument);
    }
}
