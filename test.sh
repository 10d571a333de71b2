#!/usr/bin/env bash
# Builds and runs the whole test suite. Stages (default: all of them, in this order):
#   normal    the GoogleTest suite and the hosted-bundle tests through CTest, the Standalone screenshot
#   asan      the suite again, built with clang's AddressSanitizer and UndefinedBehaviorSanitizer
#   tsan      the tests that run the audio thread and the editor at once, under ThreadSanitizer
#   fuzz      the libFuzzer targets, for a bounded time each, on the seed corpora in tests/fuzz/corpus
#   hosts     the built bundles in the hosts Debian ships (Ardour, jalv, offline LV2 hosts) and the
#             validators (lv2_validate, pluginval, Steinberg's VST3 validator)
#   windows   the Windows VST3 bundle under Wine (only when the Windows toolchain is set up)
#   packages  the .deb and the release archives: lintian, the same bytes when made twice, and the
#             .deb installed, loaded in Ardour and lv2info, and removed in a fresh Debian 12 root
# Usage: ./test.sh [stage...]
set -uo pipefail
source "$(dirname "$0")/scripts/common.sh"
cd "${ROOT_DIR}"

STAGES=("$@")
if [ "${#STAGES[@]}" -eq 0 ]; then
    STAGES=(normal asan tsan fuzz hosts windows packages)
fi

FUZZ_SECONDS="${TREVASK_FUZZ_SECONDS:-60}"
RESULTS_DIR="${BUILD_DIR}/test-results"
source "${ROOT_DIR}/scripts/test-results.sh"

set -e
# Every stage's packages at once: the prerequisites check of the normal stage looks at them all.
install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${HOSTS_PACKAGES[@]}" "${PACKAGING_PACKAGES[@]}" \
    "${PACKAGES_TEST_PACKAGES[@]}"
set +e

rm -rf "${RESULTS_DIR}"
mkdir -p "${RESULTS_DIR}"

build_sanitized() {
    local dir="$1" sanitizers="$2" targets="$3"
    shift 3
    CC=clang CXX=clang++ configure_build "${dir}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTREVASK_SANITIZERS="${sanitizers}" -DTREVASK_BUILD_HOST_TESTS=OFF -DTREVASK_BUILD_BENCH=OFF "$@" &&
    cmake --build "${dir}" --parallel "$(jobs)" --target ${targets}
}

# Runs the CTest tests the arguments select under the name given (its report and log), adding the
# report to the totals. Only the engine's tests run without a display.
run_ctest() {
    local name="$1"
    shift
    local display=(xvfb-run -a -s "-screen 0 1280x1024x24")
    [ "${name}" = engine ] && display=()
    "${display[@]}" ctest --test-dir "${BUILD_DIR}" "$@" --output-on-failure --timeout 600 \
        --output-junit "${RESULTS_DIR}/${name}.xml" > "${RESULTS_DIR}/${name}.log" 2>&1
    local status=$?
    tail -n 5 "${RESULTS_DIR}/${name}.log"
    [ "${status}" -eq 0 ] || grep -E "Failed|\*\*\*" "${RESULTS_DIR}/${name}.log" | head -n 40
    count_suite "ctest ${name}" "${status}" "${RESULTS_DIR}/${name}.xml"
    return "${status}"
}

run_normal() {
    echo "==> Stage normal: build"
    configure_build "${BUILD_DIR}" || return 1
    cmake --build "${BUILD_DIR}" --parallel "$(jobs)" || return 1

    echo "==> Stage normal: run the engine's tests (no display)"
    run_ctest engine -L engine
    local status=$?

    echo "==> Stage normal: run the rest"
    run_ctest normal -LE engine || status=1

    if [ -x "${ROOT_DIR}/tests/standalone_screenshot.sh" ]; then
        "${ROOT_DIR}/tests/standalone_screenshot.sh" "${STANDALONE_APP}" "${RESULTS_DIR}/standalone.png"
        local screenshot=$?
        count_check "Standalone window screenshot" "${screenshot}"
        [ "${screenshot}" -eq 0 ] || status=1
    fi
    return "${status}"
}

# The suites and, through the framework's hosting classes, the VST3 and LV2 bundles built with the
# sanitizers too: creating, preparing, processing, saving, opening the editor and destroying them.
run_asan() {
    local dir="${ROOT_DIR}/build-asan"
    # Without it every frame of a report is a bare address, the leak suppressions (which name
    # functions) match nothing, and the stage would fail late with a leak that is not ours.
    local symbolizer
    if ! symbolizer=$(command -v llvm-symbolizer); then
        echo "==> Stage asan: llvm-symbolizer is missing (it comes with the Debian package llvm); the sanitizers need it to match the leak suppressions"
        return 1
    fi
    local options=(ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" ASAN_SYMBOLIZER_PATH="${symbolizer}"
                   LSAN_OPTIONS="suppressions=${ROOT_DIR}/tests/host/lsan.supp:print_suppressions=0"
                   UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1")
    echo "==> Stage asan: build"
    # The LV2 build step loads the sanitized bundle to write its Turtle files; leaks there are not ours to judge.
    ASAN_OPTIONS=detect_leaks=0 build_sanitized "${dir}" "address,undefined" \
        "TrevaskTests TrevaskEngineTests TrevaskConcurrencyTests TrevaskHostTests" -DTREVASK_BUILD_HOST_TESTS=ON || return 1
    echo "==> Stage asan: run"
    local status=0 suite
    for suite in tests/TrevaskEngineTests tests/TrevaskTests tests/TrevaskConcurrencyTests \
                 tests/host/TrevaskHostTests_artefacts/RelWithDebInfo/TrevaskHostTests; do
        run_suite asan "${dir}/${suite}" "${options[@]}" TREVASK_SANITIZED=1 || status=1
    done
    return "${status}"
}

# The threaded tests live in an executable of their own, so this stage runs every one of them
# whatever they are called.
run_tsan() {
    local dir="${ROOT_DIR}/build-tsan"
    echo "==> Stage tsan: build"
    build_sanitized "${dir}" "thread" "TrevaskConcurrencyTests" || return 1
    echo "==> Stage tsan: run"
    run_suite tsan "${dir}/tests/TrevaskConcurrencyTests" TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" TREVASK_SANITIZED=1
}

run_fuzz() {
    local dir="${ROOT_DIR}/build-fuzz"
    echo "==> Stage fuzz: build"
    CC=clang CXX=clang++ configure_build "${dir}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTREVASK_FUZZERS=ON \
        -DTREVASK_SANITIZERS="address,undefined" -DTREVASK_BUILD_TESTS=ON -DTREVASK_BUILD_HOST_TESTS=OFF \
        -DTREVASK_BUILD_BENCH=OFF -DTREVASK_BUILD_TOOLS=OFF || return 1
    local status=0
    local corpus fuzzer name
    for fuzzer in $(cd "${ROOT_DIR}/tests/fuzz" && ls *Fuzzer.cpp 2>/dev/null | sed 's/\.cpp$//'); do
        name="Trevask${fuzzer}"
        cmake --build "${dir}" --parallel "$(jobs)" --target "${name}" || { count_check "${name} build" 1; status=1; continue; }
        corpus="${ROOT_DIR}/tests/fuzz/corpus/$(echo "${fuzzer%Fuzzer}" | tr '[:upper:]' '[:lower:]')"
        local work="${RESULTS_DIR}/${name}-corpus"
        mkdir -p "${work}"
        echo "==> Stage fuzz: ${name} for ${FUZZ_SECONDS} s"
        ASAN_OPTIONS="detect_leaks=1" "${dir}/tests/fuzz/${name}" -max_total_time="${FUZZ_SECONDS}" -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix="${RESULTS_DIR}/${name}-" "${work}" "${corpus}" > "${RESULTS_DIR}/${name}.log" 2>&1
        local result=$?
        # A finding must be readable from the CI log alone: the results folder of a fresh clone is gone afterwards.
        if [ "${result}" -eq 0 ]; then
            tail -n 2 "${RESULTS_DIR}/${name}.log"
        else
            grep -v -E '^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse|RELOAD)' "${RESULTS_DIR}/${name}.log" | tail -n 80
            for artifact in "${RESULTS_DIR}/${name}-"*; do
                [ -f "${artifact}" ] && echo "finding ${artifact}: $(base64 -w0 "${artifact}" | head -c 4000)"
            done
        fi
        count_check "${name}" "${result}"
        [ "${result}" -eq 0 ] || status=1
    done
    return "${status}"
}

run_windows() {
    if [ ! -x "${ROOT_DIR}/scripts/test-windows.sh" ]; then
        echo "==> Stage windows: no Windows test script in this checkout"
        return 0
    fi
    "${ROOT_DIR}/scripts/test-windows.sh" "${RESULTS_DIR}"
    local status=$?
    count_suite "windows checks" "${status}" "${RESULTS_DIR}/windows.xml"
    return "${status}"
}

run_packages() {
    "${ROOT_DIR}/scripts/test-packages.sh" "${RESULTS_DIR}"
    local status=$?
    count_suite "package checks" "${status}" "${RESULTS_DIR}/packages.xml"
    return "${status}"
}

run_hosts() {
    "${ROOT_DIR}/scripts/test-hosts.sh" "${RESULTS_DIR}"
    local status=$?
    count_suite "host checks" "${status}" "${RESULTS_DIR}/hosts.xml"
    return "${status}"
}

for stage in "${STAGES[@]}"; do
    stage_start=${SECONDS}
    failed_before=${TOTAL_FAILED}
    case "${stage}" in
        normal|asan|tsan|fuzz|hosts|windows|packages) "run_${stage}" || stage_failed "${stage}" "${failed_before}" ;;
        *) echo "unknown stage ${stage}" >&2; exit 2 ;;
    esac
    STAGE_TIMES+=("${stage} $(( SECONDS - stage_start )) s")
done

print_summary
