#include "InstructionSets.h"

namespace
{
    // Asked at load time, so the audio thread never runs the check.
   #if TREVASK_HAS_AVX2_VARIANT
    const bool processorHasAvx2 = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0;
    }();
   #else
    const bool processorHasAvx2 = false;
   #endif
}

bool InstructionSets::hasAvx2() noexcept
{
    return processorHasAvx2;
}
