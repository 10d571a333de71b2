#include "ValueText.h"

#include <cmath>
#include <cstring>

void ValueText::assign (const char* text) noexcept
{
    chars.fill (0);

    for (std::size_t i = 0; i + 1 < capacity && text[i] != 0; ++i)
        chars[i] = text[i];
}

namespace
{
    // Writes the decimal digits of a non-negative integer backwards from 'end'; returns the first digit.
    char* writeDigitsBackwards (std::uint64_t value, char* end) noexcept
    {
        do
        {
            *--end = (char) ('0' + (value % 10));
            value /= 10;
        }
        while (value != 0);

        return end;
    }

    // round (mantissa * 10^6 / 2^shift), ties to even, exactly as printf rounds the binary value.
    std::uint64_t scaleToMicrosRoundedEven (std::uint64_t mantissa, int exponent) noexcept
    {
        const auto scaled = mantissa * 1000000u;   // mantissa < 2^24, so this stays below 2^44

        if (exponent >= 0)
            return scaled << exponent;   // only reached for magnitudes below 2^31, so no overflow

        const auto shift = -exponent;

        if (shift >= 64)
            return 0;   // below 2^-40 even after scaling: rounds to zero

        const auto quotient = scaled >> shift;
        const auto remainder = scaled - (quotient << shift);
        const auto half = std::uint64_t (1) << (shift - 1);

        if (remainder > half || (remainder == half && (quotient & 1) != 0))
            return quotient + 1;

        return quotient;
    }
}

void formatSixDecimals (float value, ValueText& destination) noexcept
{
    if (! std::isfinite (value) || std::abs (value) >= 10000000.0f)
    {
        destination.assign ("-");
        return;
    }

    int exponent = 0;
    const auto fraction = std::frexp (std::abs (value), &exponent);   // value = fraction * 2^exponent, fraction in [0.5, 1)
    const auto mantissa = (std::uint64_t) std::ldexp (fraction, 24);  // exact: a float has 24 significant bits
    const auto micros = scaleToMicrosRoundedEven (mantissa, exponent - 24);

    char text[ValueText::capacity + 8] {};
    auto* end = text + sizeof (text) - 1;
    auto fractionDigits = micros % 1000000u;

    for (int i = 0; i < 6; ++i)
    {
        *--end = (char) ('0' + fractionDigits % 10);
        fractionDigits /= 10;
    }

    *--end = '.';
    auto* start = writeDigitsBackwards (micros / 1000000u, end);

    if (std::signbit (value))
        *--start = '-';   // like printf, also for negative values that round to zero

    destination.assign (start);
}

void formatInteger (std::int64_t value, ValueText& destination) noexcept
{
    char text[32] {};
    auto* end = text + sizeof (text) - 1;
    const auto magnitude = value < 0 ? (std::uint64_t) 0 - (std::uint64_t) value : (std::uint64_t) value;
    auto* start = writeDigitsBackwards (magnitude, end);

    if (value < 0)
        *--start = '-';

    destination.assign (start);
}
