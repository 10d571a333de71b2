#!/usr/bin/env bash
# ./test.sh's closing line must never read as all clear when a suite did not finish cleanly, nor
# count a skipped case as passed: each case runs a stand-in suite through the same counting and
# checks the line it ends with.
set -uo pipefail
ROOT_DIR="$(cd "$(dirname "$0")/../.." && pwd)"
WORK="$(mktemp -d)"
trap 'rm -rf "${WORK}"' EXIT

# A report of TESTS cases with FAILURES failed and SKIPPED skipped, as the writer FORM writes it:
#   gtest  GoogleTest 1.12: the root counts no skips, each <testsuite> counts its own (any skips
#          here are spread over two suites)
#   ctest  CTest's --output-junit: one <testsuite> is the root, an attribute a line
write_report() {
    local form="$1" tests="$2" failures="$3" skipped="$4"
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    if [ "${form}" = ctest ]; then
        printf '<testsuite name="(empty)"\n\ttests="%s"\n\tfailures="%s"\n\tdisabled="0"\n\tskipped="%s"\n\t>\n</testsuite>\n' \
            "${tests}" "${failures}" "${skipped}"
        return
    fi
    printf '<testsuites tests="%s" failures="%s" disabled="0" errors="0" name="AllTests">\n' "${tests}" "${failures}"
    local second=0
    [ "${skipped}" -eq 0 ] || second=1
    printf '  <testsuite name="First" tests="%s" failures="%s" disabled="0" skipped="%s" errors="0">\n  </testsuite>\n' \
        $(( tests - second )) "${failures}" $(( skipped - second ))
    if [ "${second}" -eq 1 ]; then
        printf '  <testsuite name="Second" tests="1" failures="0" disabled="0" skipped="1" errors="0">\n'
        printf '    <testcase name="Skips" status="run" result="skipped" classname="Second">\n'
        printf '      <skipped message="not here"/>\n    </testcase>\n  </testsuite>\n'
    fi
    echo '</testsuites>'
}

# A stand-in GoogleTest executable: leaves that report (none when FAILURES is "none"), then ends
# as told.
make_suite() {
    local path="$1" form="$2" tests="$3" failures="$4" skipped="$5" ending="$6"
    [ "${failures}" = none ] || write_report "${form}" "${tests}" "${failures}" "${skipped}" > "${path}.xml"
    cat > "${path}" <<SUITE
#!/usr/bin/env bash
[ ! -f "${path}.xml" ] || cp "${path}.xml" "\${1#--gtest_output=xml:}"
${ending}
SUITE
    chmod +x "${path}"
}

# name | report form | cases | failed cases in its report | skipped | how it ends | the closing line expected
CASES=(
    "passes|gtest|3|0|0|exit 0|3 passed, 0 failed"
    "aborts after a clean report|gtest|3|0|0|kill -ABRT \$\$|3 passed, 1 failed"
    "crashes before any report|gtest|3|none|0|kill -SEGV \$\$|0 passed, 1 failed"
    "times out|gtest|3|none|0|exit 124|0 passed, 1 failed"
    "fails a case|gtest|3|1|0|exit 1|2 passed, 1 failed"
    "skips a case and passes the rest|gtest|3|0|1|exit 0|2 passed, 0 failed, 1 skipped"
    "skips cases in two test suites and fails one|gtest|5|1|2|exit 1|2 passed, 1 failed, 2 skipped"
    "skips cases under CTest|ctest|4|1|2|exit 8|1 passed, 1 failed, 2 skipped"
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
    IFS='|' read -r name form tests failed skipped ending expected <<< "${entry}"
    suite="${WORK}/suite-$(echo "${name}" | tr -c 'a-z\n' '-')"
    make_suite "${suite}" "${form}" "${tests}" "${failed}" "${skipped}" "${ending}"
    expect_line "a suite that ${name}" "$(closing_line stage_of_suites "${suite}")" "${expected}"
done

# In a stage whose other suite failed a case, the suite that aborted still counts on its own.
expect_line "a stage where one suite fails a case and another aborts" \
    "$(closing_line stage_of_suites "${WORK}/suite-fails-a-case" "${WORK}/suite-aborts-after-a-clean-report")" \
    "5 passed, 2 failed"

# A stage that fails outside its suites (a build) counts too.
expect_line "a stage whose build failed" "$(closing_line stage_failed build 0)" "0 passed, 1 failed"

[ "${failures}" -eq 0 ]
