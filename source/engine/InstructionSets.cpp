#include "InstructionSets.h"

namespace
{
    // Asked at load time, so the audio thread never runs the check. The compiler's check of each
    // feature also asks the system whether it saves the wider registers.
    InstructionSet findWidestSet() noexcept
    {
       #if TREVASK_HAS_WIDE_VARIANTS
        __builtin_cpu_init();

        const auto hasAvx512 = __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512dq")
                                && __builtin_cpu_supports ("avx512vl") && __builtin_cpu_supports ("avx512bw");

        if (hasAvx512 && __builtin_cpu_is ("amd"))
            return InstructionSet::avx512;

        if (__builtin_cpu_supports ("avx2"))
            return InstructionSet::avx2;
       #endif

        return InstructionSet::baseline;
    }

    // A build for measuring a narrower set on a processor that has a wider one (the CMake option
    // TREVASK_CAP_INSTRUCTION_SET, for benchmarks only) runs at most that set.
    InstructionSet capped (InstructionSet set) noexcept
    {
       #if defined (TREVASK_INSTRUCTION_SET_CAP)
        constexpr auto cap = static_cast<InstructionSet> (TREVASK_INSTRUCTION_SET_CAP);
        return set < cap ? set : cap;
       #else
        return set;
       #endif
    }

    const InstructionSet widestSet = capped (findWidestSet());
}

InstructionSet InstructionSets::widest() noexcept
{
    return widestSet;
}

InstructionSet InstructionSets::atMost (InstructionSet set) noexcept
{
    return set < widestSet ? set : widestSet;
}
