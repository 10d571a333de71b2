# A project saved by this build, opened in the build musicians ran before Changes and Feel
# existed. That build's VST3 is made from the repository's own history into build-older/ (its
# tree, with its build in build-older/build), and the host test program's OlderBuild cases
# (tests/host/OlderBuildTests.cpp) load it beside this build's VST3.

# The last commit before the Changes and Feel parameters.
OLDER_COMMIT=1e72d1b
OLDER_DIR="${ROOT_DIR}/build-older"
OLDER_BUILD_DIR="${OLDER_DIR}/build"
OLDER_VST3_BUNDLE="${OLDER_BUILD_DIR}/TrevaskPingPong_artefacts/Release/VST3/Trevask Ping Pong.vst3"
HOST_TESTS="${BUILD_DIR}/tests/host/TrevaskHostTests_artefacts/Release/TrevaskHostTests"

# The older tree is unpacked again only for another commit, so a second run rebuilds nothing.
unpack_older_tree() {
    local commit stamp="${OLDER_DIR}/.unpacked-commit"
    commit=$(git -C "${ROOT_DIR}" rev-parse "${OLDER_COMMIT}^{commit}") || return
    [ "$(cat "${stamp}" 2>/dev/null)" != "${commit}" ] || return 0
    rm -rf "${OLDER_DIR}"
    mkdir -p "${OLDER_DIR}"
    git -C "${ROOT_DIR}" archive "${commit}" | tar -x -C "${OLDER_DIR}" || return
    echo "${commit}" > "${stamp}"
}

# Its VST3 alone. The older tree is laid out as this checkout is, its build in build/, so with
# the tree as ccache's base folder every file the two commits share is found in the cache.
build_older_vst3() {
    local log="$1"
    unpack_older_tree > "${log}" 2>&1 || return
    (
        export CCACHE_BASEDIR="${OLDER_DIR}"
        if [ ! -f "${OLDER_BUILD_DIR}/build.ninja" ]; then
            cmake -S "${OLDER_DIR}" -B "${OLDER_BUILD_DIR}" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTREVASK_BUILD_TESTS=OFF \
                -DTREVASK_BUILD_BENCH=OFF -DTREVASK_BUILD_TOOLS=OFF -DTREVASK_BUILD_HOST_TESTS=OFF || exit
        fi
        nice -n 5 cmake --build "${OLDER_BUILD_DIR}" --parallel "$(jobs)" --target TrevaskPingPong_VST3
    ) >> "${log}" 2>&1
}

check_older() {
    if ! git -C "${ROOT_DIR}" rev-parse --quiet --verify "${OLDER_COMMIT}^{commit}" > /dev/null 2>&1; then
        skip OlderBuild_Builds "commit ${OLDER_COMMIT}, which the older build is made from, is not in this checkout's history (a shallow clone, or sources without git)"
        return
    fi

    local log="${WORK_DIR}/build.txt" start=${SECONDS}
    if ! build_older_vst3 "${log}"; then
        record OlderBuild_Builds "the VST3 of ${OLDER_COMMIT} did not build: $(tail -n 10 "${log}")"
        return
    fi
    record OlderBuild_Builds "" "${OLDER_COMMIT}'s VST3 built in $(( SECONDS - start )) s"

    if [ "${TREVASK_HOSTS_NO_BUILD:-0}" != 1 ]; then
        cmake --build "${BUILD_DIR}" --parallel "$(jobs)" --target TrevaskHostTests > "${WORK_DIR}/host-tests-build.txt" 2>&1 ||
            { record OlderBuild_HostTestsBuild "$(tail -n 10 "${WORK_DIR}/host-tests-build.txt")"; return; }
    fi

    local output="${WORK_DIR}/host-tests.txt"
    TREVASK_OLDER_VST3_BUNDLE="${OLDER_VST3_BUNDLE}" timeout 300 "${HOST_TESTS}" --gtest_filter='*/OlderBuild.*' > "${output}" 2>&1
    local status=$?
    echo "    $(grep -E '^\[  (PASSED|FAILED) ' "${output}" | tr '\n' ' ')"
    record_gtest_cases "${output}" OlderBuild "a project saved here, in the VST3 of ${OLDER_COMMIT}"
    # A crash or a hang leaves the case it was in without a verdict, and a filter that matches
    # nothing leaves every case without one.
    if { [ "${status}" -ne 0 ] && ! grep -q '^\[  FAILED  \]' "${output}"; } || ! grep -qE '^\[ *(OK|FAILED) *\] ' "${output}"; then
        record OlderBuild_Runs "the host test program exited ${status} after: $(tail -n 5 "${output}")"
    fi
}
