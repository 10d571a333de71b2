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
