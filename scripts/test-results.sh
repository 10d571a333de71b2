# The counting behind ./test.sh's closing line, apart so that a test can drive it with suites that
# pass, fail or die. Sourced; RESULTS_DIR must be set.
#   count_suite NAME STATUS [REPORT]   adds a suite's report (GoogleTest or JUnit XML) to the totals;
#                                      a suite that exited non-zero without a failure in its report
#                                      (an abort, a crash, a timeout, a leak found at exit) or that
#                                      left no report counts as one failure more
#   run_suite STAGE EXECUTABLE [VAR=VALUE...]
#                                      runs a GoogleTest executable under Xvfb with its report in
#                                      RESULTS_DIR and counts it
#   stage_failed STAGE FAILED_BEFORE   marks a stage failed (TOTAL_FAILED as the stage began)
#   print_summary                      the closing lines; fails unless everything passed

TOTAL_PASSED=0
TOTAL_FAILED=0
TOTAL_SKIPPED=0
FAILED_STAGES=()
STAGE_TIMES=()

# The root element's numeric attribute NAME of an XML report, 0 when absent.
report_attribute() {
    local header="$1" name="$2" value
    value=$(printf '%s' "${header}" | grep -o "[[:space:]]${name}=\"[0-9]*\"" | grep -o '[0-9]*')
    echo "${value:-0}"
}

# The sum of the numeric attribute NAME over every <testsuite> element of a report (not the
# <testsuites> root).
suites_attribute_total() {
    local report="$1" name="$2" suite total=0
    while IFS= read -r suite; do
        total=$(( total + $(report_attribute "${suite}" "${name}") ))
    done < <(tr '\n' ' ' < "${report}" | grep -o '<testsuite[[:space:]][^>]*')
    echo "${total}"
}

# Adds the counts of a report to the totals; REPORT_FAILED holds how many of them failed.
REPORT_FAILED=0
count_report() {
    local report="$1"
    local header tests failed skipped
    # The root element's attributes, wherever the writer broke its lines.
    header=$(tr '\n' ' ' < "${report}" | grep -o -m1 '<testsuites\?[[:space:]][^>]*' | head -n 1)
    tests=$(report_attribute "${header}" tests)
    failed=$(( $(report_attribute "${header}" failures) + $(report_attribute "${header}" errors) ))
    # GoogleTest 1.12 counts GTEST_SKIP only on each <testsuite>, never on the <testsuites> root;
    # CTest's JUnit report is a single <testsuite>, so the sum is its root's count.
    skipped=$(( $(report_attribute "${header}" disabled) + $(suites_attribute_total "${report}" skipped) ))
    TOTAL_PASSED=$(( TOTAL_PASSED + tests - failed - skipped ))
    TOTAL_FAILED=$(( TOTAL_FAILED + failed ))
    TOTAL_SKIPPED=$(( TOTAL_SKIPPED + skipped ))
    REPORT_FAILED=${failed}
}

# Records one check that is not a GoogleTest case (a script, a fuzzer run).
count_check() {
    local name="$1" status="$2"
    if [ "${status}" -eq 0 ]; then
        TOTAL_PASSED=$(( TOTAL_PASSED + 1 ))
    else
        TOTAL_FAILED=$(( TOTAL_FAILED + 1 ))
        echo "FAILED: ${name}"
    fi
}

count_suite() {
    local name="$1" status="$2" report="${3:-}"
    REPORT_FAILED=0
    [ -n "${report}" ] && [ -f "${report}" ] && count_report "${report}"
    if [ "${status}" -ne 0 ] && [ "${REPORT_FAILED}" -eq 0 ]; then
        if [ -n "${report}" ] && [ -f "${report}" ]; then
            count_check "${name} exited with status ${status} after its report (abort, crash, timeout or a leak at exit)" 1
        else
            count_check "${name} exited with status ${status} and left no report" 1
        fi
    fi
}

run_suite() {
    local stage="$1" executable="$2"
    shift 2
    local name report log
    name="$(basename "${executable}")"
    report="${RESULTS_DIR}/${stage}-${name}.xml"
    log="${RESULTS_DIR}/${stage}-${name}.log"
    rm -f "${report}"
    env "$@" xvfb-run -a -s "-screen 0 1280x1024x24" \
        "${executable}" --gtest_output="xml:${report}" > "${log}" 2>&1
    local status=$?
    echo "${name}: $(tail -n 1 "${log}")"
    [ "${status}" -eq 0 ] || grep -E "FAILED|ERROR|runtime error|WARNING: ThreadSanitizer|Aborted|Segmentation" -A 12 "${log}" | head -n 60
    count_suite "${stage} ${name}" "${status}" "${report}"
    return "${status}"
}

# A stage that failed without a failure counted in it (its build, a script) counts as one.
stage_failed() {
    local stage="$1" failed_before="$2"
    FAILED_STAGES+=("${stage}")
    [ "${TOTAL_FAILED}" -gt "${failed_before}" ] || count_check "stage ${stage}, outside its suites (a build or a script)" 1
    echo "==> Stage ${stage} FAILED"
}

print_summary() {
    echo
    echo "Time per stage (build and run):"
    printf '  %s\n' "${STAGE_TIMES[@]}"
    echo "  total ${SECONDS} s"
    if [ "${#FAILED_STAGES[@]}" -gt 0 ]; then
        echo "Failed stages: ${FAILED_STAGES[*]}"
    fi
    local skipped=""
    [ "${TOTAL_SKIPPED}" -eq 0 ] || skipped=", ${TOTAL_SKIPPED} skipped"
    echo "${TOTAL_PASSED} passed, ${TOTAL_FAILED} failed${skipped}"
    [ "${#FAILED_STAGES[@]}" -eq 0 ] && [ "${TOTAL_FAILED}" -eq 0 ]
}
