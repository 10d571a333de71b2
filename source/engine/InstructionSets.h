#pragma once

// Code that runs every sample is compiled twice: for the baseline instruction set and, on x86-64,
// for AVX2, chosen once at load time. The arithmetic is the same operation for operation (no
// variant enables fused multiply-add), so the choice changes the speed and never a result.

#if defined (__x86_64__) && (defined (__GNUC__) || defined (__clang__))
 #define TREVASK_HAS_AVX2_VARIANT 1
 #define TREVASK_AVX2_VARIANT __attribute__ ((target ("avx2")))
#else
 #define TREVASK_HAS_AVX2_VARIANT 0
#endif

// A body shared by the variants must be inlined into each, or the AVX2 variant would call a
// baseline copy and gain nothing.
#if defined (__GNUC__) || defined (__clang__)
 #define TREVASK_ALWAYS_INLINE inline __attribute__ ((always_inline))
#elif defined (_MSC_VER)
 #define TREVASK_ALWAYS_INLINE __forceinline
#else
 #define TREVASK_ALWAYS_INLINE inline
#endif

namespace InstructionSets
{
    /** True when the processor has AVX2 and the system saves its registers; asked once. */
    bool hasAvx2() noexcept;
}
