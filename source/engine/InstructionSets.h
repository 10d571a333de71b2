#pragma once

// Code that runs every sample is compiled once per instruction set: the baseline and, on x86-64,
// AVX2 and AVX-512, the widest worth running chosen once at load time. The arithmetic is the same
// operation for operation (no variant enables fused multiply-add), so the choice changes the speed
// and never a result.

#if defined (__x86_64__) && (defined (__GNUC__) || defined (__clang__))
 #define TREVASK_HAS_WIDE_VARIANTS 1
 #define TREVASK_AVX2_VARIANT __attribute__ ((target ("avx2")))
 #define TREVASK_AVX512_VARIANT __attribute__ ((target ("avx2,avx512f,avx512dq,avx512vl,avx512bw")))
#else
 #define TREVASK_HAS_WIDE_VARIANTS 0
#endif

// A body shared by the variants must be inlined into each, or a wider variant would call a
// baseline copy and gain nothing.
#if defined (__GNUC__) || defined (__clang__)
 #define TREVASK_ALWAYS_INLINE inline __attribute__ ((always_inline))
#elif defined (_MSC_VER)
 #define TREVASK_ALWAYS_INLINE __forceinline
#else
 #define TREVASK_ALWAYS_INLINE inline
#endif

/** The instruction sets the per-sample code is built for, narrowest first. */
enum class InstructionSet { baseline, avx2, avx512 };

namespace InstructionSets
{
    /** The widest set worth running on this processor, asked once at load.

        AVX-512 is chosen on AMD processors only. There its 512-bit instructions run at the
        core's normal clock (Zen 5 at full width, Zen 4 in two halves, no slower than AVX2). Many
        Intel processors lower a core's clock for a while after 512-bit floating-point work,
        which would slow every other plug-in on that core, so they run the AVX2 build. */
    InstructionSet widest() noexcept;

    /** set, or the widest this processor runs if set is wider. */
    InstructionSet atMost (InstructionSet set) noexcept;
}
