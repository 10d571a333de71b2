# The Windows CLAP under Wine, sourced by scripts/test-windows.sh: the CLAP test host's cases
# that need only the CLAP headers, cross-built, load the Windows .clap; its native build loads
# the Linux .clap first and writes what that renders and how it reads its parameters, which the
# Windows run must match.

WINDOWS_CLAP="${ROOT_DIR}/build-windows/deliverable/Trevask Ping Pong.clap"
WINDOWS_CLAP_HOST="${ROOT_DIR}/build-windows-claphost/TrevaskClapHostTests.exe"
LINUX_CLAP_HOST_BUILD_DIR="${ROOT_DIR}/build-clap-host"
LINUX_CLAP_HOST="${LINUX_CLAP_HOST_BUILD_DIR}/TrevaskClapHostTests"

# Outside the display session: the Linux .clap and the native build of the CLAP test host.
build_linux_clap_host() {
    if [ ! -f "${CLAP_FILE}" ]; then
        configure_build "${BUILD_DIR}"
        nice -n 10 cmake --build "${BUILD_DIR}" --parallel "$(jobs)" --target TrevaskPingPong_CLAP
    fi
    if [ ! -f "${LINUX_CLAP_HOST_BUILD_DIR}/build.ninja" ]; then
        cmake -S "${ROOT_DIR}/tests/host/clap/portable" -B "${LINUX_CLAP_HOST_BUILD_DIR}" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    fi
    nice -n 10 cmake --build "${LINUX_CLAP_HOST_BUILD_DIR}" --parallel "$(jobs)"
}

check_clap() {
    local reference="${WORK_DIR}/clap-linux" linux_log="${WORK_DIR}/clap-linux.txt" windows_log="${WORK_DIR}/clap-windows.txt"
    mkdir -p "${reference}"

    TREVASK_CLAP_FILE="${CLAP_FILE}" TREVASK_CLAP_WRITE_DIR="${reference}" timeout 300 "${LINUX_CLAP_HOST}" > "${linux_log}" 2>&1
    record_gtest_cases "${linux_log}" ClapLinux "CLAP on Linux"

    if [ ! -f "${WINDOWS_CLAP}" ] || [ ! -f "${WINDOWS_CLAP_HOST}" ]; then
        record ClapWindows_Loads "missing ${WINDOWS_CLAP} or ${WINDOWS_CLAP_HOST}"
        return
    fi
    TREVASK_CLAP_FILE="$(windows_path "${WINDOWS_CLAP}")" TREVASK_CLAP_COMPARE_DIR="$(windows_path "${reference}")" \
        timeout 600 wine "${WINDOWS_CLAP_HOST}" 2>&1 | tr -d '\r' > "${windows_log}"
    echo "    CLAP under Wine: $(grep -E '^\[  (PASSED|FAILED) ' "${windows_log}" | tr '\n' ' ')"
    if ! grep -qE '^\[ *OK *\]' "${windows_log}"; then
        record ClapWindows_Loads "the CLAP test host ran no case under Wine: $(tail -n 5 "${windows_log}")"
        return
    fi
    record_gtest_cases "${windows_log}" ClapWindows "CLAP on Windows"
}
