#!/usr/bin/env bash
# ./test.sh's closing line must never read as all clear when a suite did not finish cleanly: each
# case runs a stand-in suite through the same counting and checks the line it ends with.
set -uo pipefail
ROOT_DIR="$(cd "$(dirname "$0")/../.." && pwd)"
WORK="$(mktemp -d)"
trap 'rm -rf "${WORK}"' EXIT

# A stand-in GoogleTest executable: writes a report of TESTS cases with FAILURES failed (unless
# "none"), then ends as told.
make_suite() {
    local path="$1" tests="$2" failures="$3" ending="$4"
    cat > "${path}" <<SUITE
#!/usr/bin/env bash
report="\${1#--gtest_output=xml:}"
if [ "${failures}" != none ]; then
    printf '<?xml version="1.0"?>\n<testsuites tests="%s" failures="%s" disabled="0" errors="0" name="AllTests">\n</testsuites>\n' ${tests} ${failures} > "\${report}"
fi
${ending}
SUITE
    chmod +x "${path}"
}

# name | cases | failed cases in its report | how it ends | the closing line expected
CASES=(
    "passes|3|0|exit 0|3 passed, 0 failed"
    "aborts after a clean report|3|0|kill -ABRT \$\$|3 passed, 1 failed"
    "crashes before any report|3|none|kill -SEGV \$\$|0 passed, 1 failed"
    "times out|3|none|exit 124|0 passed, 1 failed"
    "fails a case|3|1|exit 1|2 passed, 1 failed"
)

# The closing line after running the command with the counting loaded, as in ./test.sh.
closing_line() {
    (
        RESULTS_DIR="${WORK}"
        source "${ROOT_DIR}/scripts/test-results.sh"
        "$@" > /dev/null 2>&1
        STAGE_TIMES=("check 0 s")
        print_summary | tail -n 1
    )
}

# A stage of the suites given, failed as ./test.sh fails it.
stage_of_suites() {
    local failed_before=${TOTAL_FAILED} status=0 suite
    for suite in "$@"; do
        run_suite check "${suite}" || status=1
    done
    [ "${status}" -eq 0 ] || stage_failed check "${failed_before}"
}

failures=0
expect_line() {
    local what="$1" line="$2" expected="$3"
    if [ "${line}" = "${expected}" ]; then
        echo "ok: ${what} ends with '${line}'"
    else
        echo "FAILED: ${what} ends with '${line}', expected '${expected}'"
        failures=$(( failures + 1 ))
    fi
}

for entry in "${CASES[@]}"; do
    IFS='|' read -r name tests failed ending expected <<< "${entry}"
    suite="${WORK}/suite-$(echo "${name}" | tr -c 'a-z\n' '-')"
    make_suite "${suite}" "${tests}" "${failed}" "${ending}"
    expect_line "a suite that ${name}" "$(closing_line stage_of_suites "${suite}")" "${expected}"
done

# In a stage whose other suite failed a case, the suite that aborted still counts on its own.
expect_line "a stage where one suite fails a case and another aborts" \
    "$(closing_line stage_of_suites "${WORK}/suite-fails-a-case" "${WORK}/suite-aborts-after-a-clean-report")" \
    "5 passed, 2 failed"

# A stage that fails outside its suites (a build) counts too.
expect_line "a stage whose build failed" "$(closing_line stage_failed build 0)" "0 passed, 1 failed"

[ "${failures}" -eq 0 ]
