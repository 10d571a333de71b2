#pragma once

#include "FloatBits.h"

#include <cmath>
#include <cstdint>

#ifndef TREVASK_FLOAT_LANES_SSE2
 #if defined (__SSE2__) || defined (_M_X64) || (defined (_M_IX86_FP) && _M_IX86_FP >= 2)
  #define TREVASK_FLOAT_LANES_SSE2 1
 #else
  #define TREVASK_FLOAT_LANES_SSE2 0
 #endif
#endif

#if TREVASK_FLOAT_LANES_SSE2
 #include <emmintrin.h>
 #define TREVASK_FLOAT_LANES_FORM floatLanesSse2
#else
 #define TREVASK_FLOAT_LANES_FORM floatLanesPortable
#endif

/** Four floats stepped together, each lane rounded exactly as the same scalar operation would
    round it. It serves the recursions that every sample waits for (the two tone filters, the
    follower): both filters' lanes share one set of instructions, and a choice between two values
    becomes a mask rather than a branch. Those choices follow the signal (an output's sign, a
    follower rising or falling), which on noise is as good as random, so a branch would be
    mispredicted about every other sample; and a float kept in a vector register never takes the
    round trip through an integer register that a scalar bit trick costs.

    SSE2 where the target has it (every x86-64), plain arrays elsewhere with the same results. The
    two forms live in namespaces of their own, so that the portable one can be built and checked
    on a machine that has the other without two different classes of one name. */
namespace TREVASK_FLOAT_LANES_FORM
{
class FloatLanes
{
public:
    /** a in lane 0, b in lane 1, zeros above. */
    static FloatLanes pair (float a, float b) noexcept
    {
       #if TREVASK_FLOAT_LANES_SSE2
        return FloatLanes (_mm_unpacklo_ps (_mm_set_ss (a), _mm_set_ss (b)));
       #else
        return FloatLanes ({ a, b, 0.0f, 0.0f });
       #endif
    }

    /** *a in lane 0 and *b in lane 1, loaded straight from memory. */
    static FloatLanes pairFrom (const float* a, const float* b) noexcept
    {
       #if TREVASK_FLOAT_LANES_SSE2
        return FloatLanes (_mm_unpacklo_ps (_mm_load_ss (a), _mm_load_ss (b)));
       #else
        return pair (*a, *b);
       #endif
    }

    /** value in every lane. */
    static FloatLanes all (float value) noexcept
    {
       #if TREVASK_FLOAT_LANES_SSE2
        return FloatLanes (_mm_set1_ps (value));
       #else
        return FloatLanes ({ value, value, value, value });
       #endif
    }

    float lane0() const noexcept
    {
       #if TREVASK_FLOAT_LANES_SSE2
        return _mm_cvtss_f32 (v);
       #else
        return v[0];
       #endif
    }

    float lane1() const noexcept
    {
       #if TREVASK_FLOAT_LANES_SSE2
        return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1)));
       #else
        return v[1];
       #endif
    }

    void storeLane0 (float* destination) const noexcept
    {
       #if TREVASK_FLOAT_LANES_SSE2
        _mm_store_ss (destination, v);
       #else
        *destination = v[0];
       #endif
    }

    void storeLane1 (float* destination) const noexcept   { *destination = lane1(); }

    friend FloatLanes operator+ (FloatLanes a, FloatLanes b) noexcept   { return combine (a, b, Operation::add); }
    friend FloatLanes operator- (FloatLanes a, FloatLanes b) noexcept   { return combine (a, b, Operation::subtract); }
    friend FloatLanes operator* (FloatLanes a, FloatLanes b) noexcept   { return combine (a, b, Operation::multiply); }

    /** -a, exactly: the sign flipped. */
    FloatLanes operator-() const noexcept   { return combine (*this, all (-0.0f), Operation::bitwiseXor); }

    /** |a| in each lane (NaN stays NaN). */
    FloatLanes magnitude() const noexcept   { return combine (all (-0.0f), *this, Operation::bitwiseAndNot); }

    /** Each lane of ifGreater where a > b, of otherwise where not (NaN compares false, as with ?:). */
    static FloatLanes whereGreater (FloatLanes a, FloatLanes b, FloatLanes ifGreater, FloatLanes otherwise) noexcept
    {
       #if TREVASK_FLOAT_LANES_SSE2 && (defined (__GNUC__) || defined (__clang__))
        // Written as the compiler's own vector choice, this becomes a compare and one blend in code
        // built for SSE4.1 or later (a mask register and one blend in the AVX-512 build), and a
        // compare and three bitwise operations elsewhere: a cycle or two less on the chains that
        // every sample waits for.
        return FloatLanes (a.v > b.v ? ifGreater.v : otherwise.v);
       #elif TREVASK_FLOAT_LANES_SSE2
        const auto mask = _mm_cmpgt_ps (a.v, b.v);
        return FloatLanes (_mm_or_ps (_mm_and_ps (mask, ifGreater.v), _mm_andnot_ps (mask, otherwise.v)));
       #else
        FloatLanes result;

        for (int lane = 0; lane < 4; ++lane)
            result.v[lane] = a.v[lane] > b.v[lane] ? ifGreater.v[lane] : otherwise.v[lane];

        return result;
       #endif
    }

private:
   #if TREVASK_FLOAT_LANES_SSE2
    using Storage = __m128;
   #else
    struct Storage
    {
        float& operator[] (int lane) noexcept              { return lanes[lane]; }
        const float& operator[] (int lane) const noexcept  { return lanes[lane]; }
        float lanes[4];
    };
   #endif

    FloatLanes() = default;
    explicit FloatLanes (Storage storage) noexcept : v (storage) {}

    enum class Operation { add, subtract, multiply, bitwiseAndNot, bitwiseXor };

    // bitwiseAndNot is ~a & b, as the instruction has it.
    static FloatLanes combine (FloatLanes a, FloatLanes b, Operation operation) noexcept
    {
       #if TREVASK_FLOAT_LANES_SSE2
        switch (operation)
        {
            case Operation::add:            return FloatLanes (_mm_add_ps (a.v, b.v));
            case Operation::subtract:       return FloatLanes (_mm_sub_ps (a.v, b.v));
            case Operation::multiply:       return FloatLanes (_mm_mul_ps (a.v, b.v));
            case Operation::bitwiseAndNot:  return FloatLanes (_mm_andnot_ps (a.v, b.v));
            case Operation::bitwiseXor:     return FloatLanes (_mm_xor_ps (a.v, b.v));
        }

        return a;
       #else
        FloatLanes result;

        for (int lane = 0; lane < 4; ++lane)
            result.v[lane] = combineLane (a.v[lane], b.v[lane], operation);

        return result;
       #endif
    }

   #if ! TREVASK_FLOAT_LANES_SSE2
    static float combineLane (float a, float b, Operation operation) noexcept
    {
        switch (operation)
        {
            case Operation::add:            return a + b;
            case Operation::subtract:       return a - b;
            case Operation::multiply:       return a * b;
            case Operation::bitwiseAndNot:  return FloatBits::fromBits (~FloatBits::bitsOf (a) & FloatBits::bitsOf (b));
            case Operation::bitwiseXor:     return FloatBits::fromBits (FloatBits::bitsOf (a) ^ FloatBits::bitsOf (b));
        }

        return a;
    }
   #endif

    Storage v;
};
}

using FloatLanes = TREVASK_FLOAT_LANES_FORM::FloatLanes;
