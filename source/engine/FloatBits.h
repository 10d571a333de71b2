#pragma once

#include <cstdint>
#include <cstring>

/** A float's bits as an unsigned integer and back, without breaking aliasing rules. */
namespace FloatBits
{
    inline std::uint32_t bitsOf (float value) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof (bits));
        return bits;
    }

    inline float fromBits (std::uint32_t bits) noexcept
    {
        float value;
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }
}
