# The audio engine: plain C++17 with no framework, so it builds, tests and benchmarks without a
# display or the GUI modules. Its headers are found by name from everything that links it.
file (GLOB TREVASK_ENGINE_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/source/engine/*.cpp")
add_library (TrevaskEngine STATIC ${TREVASK_ENGINE_SOURCES})
target_include_directories (TrevaskEngine PUBLIC "${CMAKE_SOURCE_DIR}/source/engine")
target_compile_features (TrevaskEngine PUBLIC cxx_std_17)

# The audio path's selects only vectorise when the compiler may assume that no code reads the
# floating-point exception flags (nothing here does); no computed value changes. Contraction into
# fused multiply-adds is off, so every platform rounds each operation as the framework's filter does.
if (NOT MSVC)
    target_compile_options (TrevaskEngine PRIVATE -fno-trapping-math -ffp-contract=off)
endif()

# Benchmarks only: a build that runs at most this instruction set (baseline or avx2), to measure a
# narrower build on a processor that has a wider one. Empty, as releases build it, picks the widest.
set (TREVASK_CAP_INSTRUCTION_SET "" CACHE STRING "Benchmarks only: the widest instruction set the engine may run (baseline, avx2)")

if (TREVASK_CAP_INSTRUCTION_SET STREQUAL "baseline")
    target_compile_definitions (TrevaskEngine PRIVATE TREVASK_INSTRUCTION_SET_CAP=0)
elseif (TREVASK_CAP_INSTRUCTION_SET STREQUAL "avx2")
    target_compile_definitions (TrevaskEngine PRIVATE TREVASK_INSTRUCTION_SET_CAP=1)
elseif (NOT TREVASK_CAP_INSTRUCTION_SET STREQUAL "")
    message (FATAL_ERROR "TREVASK_CAP_INSTRUCTION_SET is baseline, avx2 or empty, not ${TREVASK_CAP_INSTRUCTION_SET}")
endif()
