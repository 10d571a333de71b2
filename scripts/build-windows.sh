#!/usr/bin/env bash
# Cross-builds the Windows x86-64 VST3 bundle and CLAP with MinGW-w64 and copies them, with the
# licence notices of the statically linked libraries, to build-windows/deliverable.
#   scripts/build-windows.sh              the plug-in
#   scripts/build-windows.sh --with-host  also the Windows console host and CLAP test host used by the Wine tests
# The static libpng and libjpeg-turbo are built once from Debian's source packages into
# build-windows-deps and reused afterwards.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "${ROOT_DIR}"

WITH_HOST=0
for argument in "$@"; do
    case "${argument}" in
        --with-host) WITH_HOST=1 ;;
        *) echo "usage: scripts/build-windows.sh [--with-host]" >&2; exit 2 ;;
    esac
done

WINDOWS_BUILD_DIR="${ROOT_DIR}/build-windows"
WINDOWS_HOST_BUILD_DIR="${ROOT_DIR}/build-windows-host"
DEPS_DIR="${ROOT_DIR}/build-windows-deps"
DEPS_PREFIX="${DEPS_DIR}/prefix"
TOOLCHAIN="${ROOT_DIR}/cmake/mingw-w64-x86_64.cmake"
MINGW_TRIPLE=x86_64-w64-mingw32
DELIVERABLE_DIR="${WINDOWS_BUILD_DIR}/deliverable"
BUNDLE_NAME="Trevask Ping Pong.vst3"
CLAP_NAME="Trevask Ping Pong.clap"
WINDOWS_CLAP_HOST_BUILD_DIR="${ROOT_DIR}/build-windows-claphost"
NICE=(nice -n 10)
SECONDS=0

WINDOWS_PACKAGES=(
    mingw-w64 g++-mingw-w64-x86-64-posix libz-mingw-w64-dev binutils-mingw-w64-x86-64
    cmake ninja-build ccache dpkg-dev juce-modules-source
)

timing() {
    echo "==> [${SECONDS} s] $*"
}

# Adds deb-src entries mirroring the configured main archives (the security mirror may not carry
# sources) for as long as the sources are fetched.
DEB_SRC_LIST=/etc/apt/sources.list.d/trevask-windows-deb-src.sources
remove_deb_src() {
    if [ -f "${DEB_SRC_LIST}" ]; then
        as_root rm -f "${DEB_SRC_LIST}"
        apt_get update -qq || true
    fi
}

add_deb_src() {
    local entries=""
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        entries=$(awk -v RS= -v ORS='\n\n' '!/security/' /etc/apt/sources.list.d/debian.sources |
                  sed -e 's/^Types:.*/Types: deb-src/')
    elif [ -f /etc/apt/sources.list ]; then
        entries=$(grep -E '^deb ' /etc/apt/sources.list | grep -v security | sed -e 's/^deb /deb-src /')
        DEB_SRC_LIST=/etc/apt/sources.list.d/trevask-windows-deb-src.list
    fi
    if [ -z "${entries}" ]; then
        echo "No Debian archive configured to take deb-src entries from" >&2
        exit 1
    fi
    trap remove_deb_src EXIT
    printf '%s\n' "${entries}" | as_root tee "${DEB_SRC_LIST}" >/dev/null
    apt_get update -qq
}

fetch_sources() {
    local source_dir="${DEPS_DIR}/src"
    rm -rf "${source_dir}"
    mkdir -p "${source_dir}"
    add_deb_src
    # As the caller, not through apt_get: it installs nothing and downloads into this folder only.
    (cd "${source_dir}" && apt-get source -qq libpng1.6 libjpeg-turbo >/dev/null)
    remove_deb_src
    trap - EXIT
}

cross_cmake_arguments=(
    -G Ninja
    -Wno-dev
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_SYSTEM_NAME=Windows
    -DCMAKE_SYSTEM_PROCESSOR=AMD64
    -DCMAKE_C_COMPILER="${MINGW_TRIPLE}-gcc-posix"
    -DCMAKE_RC_COMPILER="${MINGW_TRIPLE}-windres"
    -DCMAKE_INSTALL_PREFIX="${DEPS_PREFIX}"
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON
)

# The libraries compile through ccache too, so a fresh clone rebuilds them from the cache.
if command -v ccache >/dev/null 2>&1; then
    cross_cmake_arguments+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

build_dependencies() {
    if [ -f "${DEPS_PREFIX}/.complete" ]; then
        timing "Static libpng and libjpeg-turbo already built in ${DEPS_PREFIX}"
        return
    fi
    timing "Fetching the libpng and libjpeg-turbo sources"
    fetch_sources
    rm -rf "${DEPS_PREFIX}" "${DEPS_DIR}/build"

    local jpeg_source png_source
    jpeg_source=$(find "${DEPS_DIR}/src" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)
    png_source=$(find "${DEPS_DIR}/src" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n 1)

    timing "Building libjpeg-turbo"
    "${NICE[@]}" cmake -S "${jpeg_source}" -B "${DEPS_DIR}/build/jpeg" "${cross_cmake_arguments[@]}" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF >/dev/null
    "${NICE[@]}" cmake --build "${DEPS_DIR}/build/jpeg" --parallel 2 --target jpeg-static >/dev/null
    mkdir -p "${DEPS_PREFIX}/include" "${DEPS_PREFIX}/lib"
    cp "${DEPS_DIR}/build/jpeg/libjpeg.a" "${DEPS_PREFIX}/lib/"
    cp "${DEPS_DIR}/build/jpeg/jconfig.h" "${DEPS_PREFIX}/include/"
    # JUCE includes jpeglib.h with JPEG_INTERNALS, which pulls in jpegint.h.
    cp "${jpeg_source}/jpeglib.h" "${jpeg_source}/jmorecfg.h" "${jpeg_source}/jerror.h" "${jpeg_source}/jpegint.h" \
        "${DEPS_PREFIX}/include/"
    # JUCE includes jpeglib.h inside a namespace after windows.h, so the Windows jconfig.h skips
    # its `boolean` typedef (rpcndr.h has one) and JUCE's jpeglibNamespace::boolean is missing.
    # Declare it unconditionally: same type as rpcndr.h's, so library and JUCE still agree.
    sed -i -e 's/^#ifndef __RPCNDR_H__.*/#if 1 \/* declared in every scope that includes this header *\//' \
        "${DEPS_PREFIX}/include/jconfig.h"
    grep -q '^#if 1 /\* declared in every scope' "${DEPS_PREFIX}/include/jconfig.h"

    timing "Building libpng"
    "${NICE[@]}" cmake -S "${png_source}" -B "${DEPS_DIR}/build/png" "${cross_cmake_arguments[@]}" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DZLIB_LIBRARY="/usr/${MINGW_TRIPLE}/lib/libz.a" -DZLIB_INCLUDE_DIR="/usr/${MINGW_TRIPLE}/include" >/dev/null
    "${NICE[@]}" cmake --build "${DEPS_DIR}/build/png" --parallel 2 --target png_static >/dev/null
    cp "${DEPS_DIR}/build/png/"libpng16*.a "${DEPS_PREFIX}/lib/libpng16.a"
    cp "${png_source}/png.h" "${png_source}/pngconf.h" "${DEPS_DIR}/build/png/pnglibconf.h" "${DEPS_PREFIX}/include/"

    collect_licences
    touch "${DEPS_PREFIX}/.complete"
}

# The notices of everything linked statically into the module, shipped beside the bundle.
collect_licences() {
    local licences="${DEPS_PREFIX}/licences"
    local jpeg_source png_source
    jpeg_source=$(find "${DEPS_DIR}/src" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)
    png_source=$(find "${DEPS_DIR}/src" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n 1)
    mkdir -p "${licences}"
    cp "${png_source}/LICENSE" "${licences}/libpng-LICENSE.txt"
    cat "${jpeg_source}/LICENSE.md" "${jpeg_source}/README.ijg" > "${licences}/libjpeg-turbo-LICENSE.txt"
}

build_plugin() {
    timing "Configuring ${WINDOWS_BUILD_DIR}"
    if [ ! -f "${WINDOWS_BUILD_DIR}/build.ninja" ]; then
        cmake -S "${ROOT_DIR}" -B "${WINDOWS_BUILD_DIR}" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_TOOLCHAIN_FILE="${TOOLCHAIN}" \
            -DCMAKE_PROJECT_TrevaskPingPong_INCLUDE="${ROOT_DIR}/cmake/windows/WindowsTargets.cmake" \
            -DTREVASK_BUILD_TESTS=OFF -DTREVASK_BUILD_BENCH=OFF -DTREVASK_BUILD_TOOLS=OFF \
            -DTREVASK_BUILD_HOST_TESTS=OFF >/dev/null
    fi
    timing "Building the VST3 module and the CLAP"
    "${NICE[@]}" cmake --build "${WINDOWS_BUILD_DIR}" --parallel 2 --target TrevaskPingPong_VST3 TrevaskPingPong_CLAP
}

build_host() {
    timing "Building the Windows console host"
    if [ ! -f "${WINDOWS_HOST_BUILD_DIR}/build.ninja" ]; then
        cmake -S "${ROOT_DIR}/tools/WindowsHost" -B "${WINDOWS_HOST_BUILD_DIR}" -G Ninja \
            -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="${TOOLCHAIN}" >/dev/null
    fi
    "${NICE[@]}" cmake --build "${WINDOWS_HOST_BUILD_DIR}" --parallel 2

    timing "Building the Windows CLAP test host"
    if [ ! -f "${WINDOWS_CLAP_HOST_BUILD_DIR}/build.ninja" ]; then
        cmake -S "${ROOT_DIR}/tests/host/clap/portable" -B "${WINDOWS_CLAP_HOST_BUILD_DIR}" -G Ninja \
            -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="${TOOLCHAIN}" >/dev/null
    fi
    "${NICE[@]}" cmake --build "${WINDOWS_CLAP_HOST_BUILD_DIR}" --parallel 2
}

package_deliverable() {
    local built="${WINDOWS_BUILD_DIR}/TrevaskPingPong_artefacts/Release/VST3/${BUNDLE_NAME}"
    local licences="${DELIVERABLE_DIR}/Third-party licences"
    rm -rf "${DELIVERABLE_DIR}"
    mkdir -p "${licences}"
    cp -R "${built}" "${DELIVERABLE_DIR}/"
    # Symbols are of no use to a user and make up most of the module's size.
    "${MINGW_TRIPLE}-strip" --strip-unneeded "${DELIVERABLE_DIR}/${BUNDLE_NAME}/Contents/x86_64-win/${BUNDLE_NAME}"
    # A CLAP on Windows is a single DLL named .clap.
    cp "${WINDOWS_BUILD_DIR}/TrevaskPingPong_artefacts/Release/CLAP/${CLAP_NAME}" "${DELIVERABLE_DIR}/"
    "${MINGW_TRIPLE}-strip" --strip-unneeded "${DELIVERABLE_DIR}/${CLAP_NAME}"
    cp "${ROOT_DIR}/third_party/clap-juce-extensions/LICENSE.md" "${licences}/clap-juce-extensions-LICENSE.txt"
    cp "${ROOT_DIR}/third_party/clap-juce-extensions/clap-libs/clap/LICENSE" "${licences}/clap-LICENSE.txt"
    cp "${ROOT_DIR}/third_party/clap-juce-extensions/clap-libs/clap-helpers/LICENSE" "${licences}/clap-helpers-LICENSE.txt"
    cp "${DEPS_PREFIX}/licences/"*.txt "${licences}/"
    cp "/usr/share/doc/libz-mingw-w64-dev/copyright" "${licences}/zlib-LICENSE.txt"
    cp "/usr/share/doc/mingw-w64-x86-64-dev/copyright" "${licences}/mingw-w64-winpthreads-LICENSE.txt"
    cp "${ROOT_DIR}/cmake/windows/THIRD-PARTY-NOTICES.txt" "${DELIVERABLE_DIR}/"
}

install_packages "${WINDOWS_PACKAGES[@]}"
build_dependencies
build_plugin
[ "${WITH_HOST}" -eq 0 ] || build_host
package_deliverable

timing "Done"
echo
echo "Windows x86-64 VST3 bundle: ${DELIVERABLE_DIR}/${BUNDLE_NAME}"
echo "Windows x86-64 CLAP:        ${DELIVERABLE_DIR}/${CLAP_NAME}"
echo "Licence notices:            ${DELIVERABLE_DIR}/Third-party licences"
[ "${WITH_HOST}" -eq 0 ] || echo "Windows console host:       ${WINDOWS_HOST_BUILD_DIR}/TrevaskWindowsHost_artefacts/Release/TrevaskWindowsHost.exe"
