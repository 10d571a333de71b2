# Shared by the scripts that check built bundles outside GoogleTest (Wine, the real hosts): each
# check is recorded as one test case, and the cases are written as a GoogleTest XML report that
# ./test.sh counts like any suite's.
#   source scripts/check-report.sh
#   record NAME ""              a check that passed
#   record NAME "what differed" a check that failed
#   record NAME RESULT "note"   either, with a note for the report (what the check met on the
#                               way, such as a host that had to be run again)
#   skip NAME "why"             a check that could not run here (reported, counted as skipped)
#   record_gtest_cases LOG PREFIX WHAT
#                               each case of a GoogleTest run's LOG as a check PREFIX_Case
#   write_report FILE SUITE     writes the report; fails when any check failed or none ran

CASE_NAMES=()
CASE_FAILURES=()
CASE_SKIPPED=()
CASE_NOTES=()

record() {
    local name="$1" failure="$2" note="${3:-}"
    [ -z "${failure}" ] || failure=$(tr '\n' ' ' <<< "${failure}" | cut -c1-2000)
    [ -z "${note}" ] || note=$(tr '\n' ' ' <<< "${note}" | cut -c1-2000)
    CASE_NAMES+=("${name}")
    CASE_FAILURES+=("${failure}")
    CASE_SKIPPED+=("")
    CASE_NOTES+=("${note}")
    if [ -z "${failure}" ]; then
        echo "[       OK ] ${name}${note:+ (note: ${note})}"
    else
        echo "[  FAILED  ] ${name}: ${failure}${note:+ (note: ${note})}"
    fi
}

skip() {
    local name="$1" reason="$2"
    CASE_NAMES+=("${name}")
    CASE_FAILURES+=("")
    CASE_SKIPPED+=("${reason}")
    CASE_NOTES+=("")
    echo "[  SKIPPED ] ${name}: ${reason}"
}

# What a GoogleTest case printed between its start and its verdict (its failures or why it
# skipped), on one line.
gtest_case_output() {
    local log="$1" test="$2"
    awk -v start="[ RUN      ] ${test}" '
        $0 == start                                { printing = 1; next }
        printing && /^\[ *(OK|FAILED|SKIPPED) *\] / { exit }
        printing                                   { print }
    ' "${log}" | head -n 20 | paste -sd ' '
}

# Each case of a GoogleTest run's LOG as a check of its own, named PREFIX_ and the case (a
# parameterised case's slash as an underscore); a failed case's message starts with WHAT. The
# verdict lines with a time are the cases'; those without are GoogleTest's closing list.
record_gtest_cases() {
    local log="$1" prefix="$2" what="$3" line test name
    while IFS= read -r line; do
        test=$(sed -E 's/^\[ *(OK|FAILED|SKIPPED) *\] ([A-Za-z0-9_\/.]+).*/\2/' <<< "${line}")
        name="${prefix}_$(tr / _ <<< "${test#*.}")"
        case "${line}" in
            "[       OK ]"*) record "${name}" "" ;;
            "[  FAILED  ]"*) record "${name}" "${what}: $(gtest_case_output "${log}" "${test}")" ;;
            "[  SKIPPED ]"*) skip "${name}" "skipped by the test program: $(gtest_case_output "${log}" "${test}")" ;;
        esac
    done < <(grep -E '^\[ *(OK|FAILED|SKIPPED) *\] [A-Za-z0-9_/]+\.[A-Za-z0-9_/]+.* \([0-9]+ ms\)$' "${log}")
}

xml_escape() {
    sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' -e 's/"/\&quot;/g' <<< "$1"
}

write_report() {
    local report="$1" suite="$2"
    local failures=0 skipped=0 i
    for i in "${!CASE_NAMES[@]}"; do
        [ -z "${CASE_FAILURES[${i}]}" ] || failures=$(( failures + 1 ))
        [ -z "${CASE_SKIPPED[${i}]}" ] || skipped=$(( skipped + 1 ))
    done
    {
        echo '<?xml version="1.0" encoding="UTF-8"?>'
        echo "<testsuites tests=\"${#CASE_NAMES[@]}\" failures=\"${failures}\" disabled=\"${skipped}\" errors=\"0\" name=\"${suite}\">"
        echo "  <testsuite name=\"${suite}\" tests=\"${#CASE_NAMES[@]}\" failures=\"${failures}\" disabled=\"${skipped}\" errors=\"0\">"
        for i in "${!CASE_NAMES[@]}"; do
            local name properties=""
            name=$(xml_escape "${CASE_NAMES[${i}]}")
            # GoogleTest's own place for what a test recorded beside its result.
            [ -z "${CASE_NOTES[${i}]}" ] \
                || properties="      <properties><property name=\"note\" value=\"$(xml_escape "${CASE_NOTES[${i}]}")\"/></properties>"
            if [ -n "${CASE_FAILURES[${i}]}" ]; then
                echo "    <testcase name=\"${name}\" classname=\"${suite}\" status=\"run\">"
                [ -z "${properties}" ] || echo "${properties}"
                echo "      <failure message=\"$(xml_escape "${CASE_FAILURES[${i}]}")\"/>"
                echo "    </testcase>"
            elif [ -n "${CASE_SKIPPED[${i}]}" ]; then
                echo "    <testcase name=\"${name}\" classname=\"${suite}\" status=\"notrun\">"
                echo "      <skipped message=\"$(xml_escape "${CASE_SKIPPED[${i}]}")\"/>"
                echo "    </testcase>"
            elif [ -n "${properties}" ]; then
                echo "    <testcase name=\"${name}\" classname=\"${suite}\" status=\"run\">"
                echo "${properties}"
                echo "    </testcase>"
            else
                echo "    <testcase name=\"${name}\" classname=\"${suite}\" status=\"run\"/>"
            fi
        done
        echo "  </testsuite>"
        echo "</testsuites>"
    } > "${report}"
    echo "${#CASE_NAMES[@]} ${suite} checks, ${failures} failed, ${skipped} skipped; report in ${report}"
    [ "${failures}" -eq 0 ] && [ "${#CASE_NAMES[@]}" -gt "${skipped}" ]
}
