# Compile through ccache when the machine has it; the scripts set CCACHE_BASEDIR so a fresh
# clone in another folder reuses the cache.
find_program (CCACHE_PROGRAM ccache)

if (CCACHE_PROGRAM)
    set (CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
    set (CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()
