# Cross-compiles for Windows x86-64 with Debian's MinGW-w64 (posix threads, for std::thread).
set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_PROCESSOR x86_64)

set (TREVASK_MINGW_TRIPLE x86_64-w64-mingw32)
set (CMAKE_C_COMPILER ${TREVASK_MINGW_TRIPLE}-gcc-posix)
set (CMAKE_CXX_COMPILER ${TREVASK_MINGW_TRIPLE}-g++-posix)
set (CMAKE_RC_COMPILER ${TREVASK_MINGW_TRIPLE}-windres)

# The static libpng and libjpeg built by scripts/build-windows.sh.
set (TREVASK_WINDOWS_DEPS_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../build-windows-deps/prefix" CACHE PATH
     "Prefix holding the static MinGW builds of libpng and libjpeg-turbo")

set (CMAKE_FIND_ROOT_PATH /usr/${TREVASK_MINGW_TRIPLE} "${TREVASK_WINDOWS_DEPS_PREFIX}")
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Debian installs JUCE's CMake package under the build machine's multiarch folder, which a
# cross build does not search.
set (JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "JUCE's CMake package")

# Debian's JUCE ships without its copies of libpng, libjpeg and zlib: use the system builds.
set (TREVASK_WINDOWS_DEFINES
     "-DJUCE_INCLUDE_PNGLIB_CODE=0 -DJUCE_INCLUDE_JPEGLIB_CODE=0 -DJUCE_INCLUDE_ZLIB_CODE=0")
set (CMAKE_C_FLAGS_INIT "${TREVASK_WINDOWS_DEFINES} -isystem \"${TREVASK_WINDOWS_DEPS_PREFIX}/include\"")
set (CMAKE_CXX_FLAGS_INIT "${TREVASK_WINDOWS_DEFINES} -isystem \"${TREVASK_WINDOWS_DEPS_PREFIX}/include\"")

# Everything static, so the module needs no MinGW runtime DLL on the user's machine.
set (TREVASK_WINDOWS_LINK_FLAGS "-static -static-libgcc -static-libstdc++ -L\"${TREVASK_WINDOWS_DEPS_PREFIX}/lib\"")
set (CMAKE_SHARED_LINKER_FLAGS_INIT "${TREVASK_WINDOWS_LINK_FLAGS}")
set (CMAKE_MODULE_LINKER_FLAGS_INIT "${TREVASK_WINDOWS_LINK_FLAGS}")
set (CMAKE_EXE_LINKER_FLAGS_INIT "${TREVASK_WINDOWS_LINK_FLAGS}")
set (TREVASK_WINDOWS_LIBRARIES
     "-lpng16 -ljpeg -lz -lkernel32 -luser32 -lgdi32 -lwinspool -lshell32 -lole32 -loleaut32 -luuid -lcomdlg32 -ladvapi32")
set (CMAKE_C_STANDARD_LIBRARIES "${TREVASK_WINDOWS_LIBRARIES}" CACHE STRING "Libraries linked into every target" FORCE)
set (CMAKE_CXX_STANDARD_LIBRARIES "${TREVASK_WINDOWS_LIBRARIES}" CACHE STRING "Libraries linked into every target" FORCE)
