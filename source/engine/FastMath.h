#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

/** The sine, cosine and tangent the tone stage needs every sample, as short polynomials over the
    small ranges they see there, good to 1e-13 or better in double. The LFO's sine is sinf's bit
    for bit: next to a float rounding boundary, where sinf may round either way, the library is
    asked (nearFloatRoundingBoundaryInUlps). */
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

    /** c[0] + c[1] y + ... + c[6] y^6, the same way. */
    inline double polynomialOfDegree6 (const double (&c)[7], double y) noexcept
    {
        const auto y2 = y * y;
        const auto y4 = y2 * y2;
        const auto low = (c[0] + c[1] * y) + (c[2] + c[3] * y) * y2;
        const auto high = (c[4] + c[5] * y) + c[6] * y2;
        return low + high * y4;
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

    /** tan (w / 20) for w in [0, pi] (centre angles up to Nyquist), where the series to (w / 20)^13
        is good to 1e-14. The twentieth is folded into the coefficients: dividing on the way in
        would put a division, slow and unpipelined, in front of the whole polynomial. */
    inline double tangentOfTwentieth (double w) noexcept
    {
        constexpr double t = 1.0 / 20.0, t2 = t * t;
        static constexpr double c[7] { t,
                                       t * t2 / 3.0,
                                       t * t2 * t2 * (2.0 / 15.0),
                                       t * t2 * t2 * t2 * (17.0 / 315.0),
                                       t * t2 * t2 * t2 * t2 * (62.0 / 2835.0),
                                       t * t2 * t2 * t2 * t2 * t2 * (1382.0 / 155925.0),
                                       t * t2 * t2 * t2 * t2 * t2 * t2 * (21844.0 / 6081075.0) };
        return w * polynomialOfDegree6 (c, w * w);
    }

    /** Beyond the folding of an argument near pi or 2 pi (an error of one double's rounding of
        pi), the polynomials' error is far below this. */
    inline constexpr double foldingError = 1.0e-15;

    /** True when value lies within ulps float spacings (of the float nearest to it), plus
        absoluteWindow, of a point where its rounding to float changes. */
    inline bool nearFloatRoundingBoundaryInUlps (double value, double ulps, double absoluteWindow) noexcept
    {
        // The spacing of floats at the nearest float: its exponent with a mantissa of one, times 2^-23.
        const auto nearest = (float) value;
        std::uint32_t bits;
        std::memcpy (&bits, &nearest, sizeof (bits));
        bits &= 0x7f800000u;
        float power;
        std::memcpy (&power, &bits, sizeof (power));

        const auto margin = (double) power * (0x1p-23 * ulps) + absoluteWindow;
        return (float) (value + margin) != (float) (value - margin);
    }

    /** The library's sinf is not always correctly rounded: it rounds the other way where the true
        sine lies within 0.061 ulp of the midpoint between two floats (measured over every float
        phase). Within 0.0625 ulp of a midpoint the library is asked, so that the LFO is sinf's
        bit for bit; that is one sample in eight. */
    inline constexpr double sinfAmbiguityInUlps = 0.0625;

    /** sinf (argument), bit for bit, for any argument; the polynomial serves [0, 2 pi] away from
        the rounding boundaries. */
    inline float sinOfTurn (float argument) noexcept
    {
        if (argument >= 0.0f && argument <= (float) twoPi)
        {
            const auto sine = sinOfPositiveTurn ((double) argument);

            if (! nearFloatRoundingBoundaryInUlps (sine, sinfAmbiguityInUlps, foldingError))
                return (float) sine;
        }

        return std::sin (argument);
    }
}
