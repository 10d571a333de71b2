#!/usr/bin/env bash
# The host checks that run a GoogleTest program record each of its cases as a check of its own:
# once each (GoogleTest lists the failed cases again at its end), parameterised cases included,
# and a failed or skipped case with its own lines of the log, not another case's.
set -uo pipefail
ROOT_DIR="$(cd "$(dirname "$0")/../.." && pwd)"
WORK="$(mktemp -d)"
trap 'rm -rf "${WORK}"' EXIT

cat > "${WORK}/run.txt" <<'EOF'
[==========] Running 4 tests from 2 test suites.
[ RUN      ] Plain.Passes
[       OK ] Plain.Passes (3 ms)
[ RUN      ] Plain.Fails
plain.cpp:10: Failure
Expected equality of these values: 1 and 2
[  FAILED  ] Plain.Fails (1 ms)
[ RUN      ] Set/Param.Fails/Tape
param.cpp:20: Failure
Value of: saved.has ("feel")
[  FAILED  ] Set/Param.Fails/Tape, where GetParam() = Tape, triplet (37 ms)
[ RUN      ] Set/Param.Skips/Tape
param.cpp:30: Skipped
no bundle named
[  SKIPPED ] Set/Param.Skips/Tape (0 ms)
[==========] 4 tests from 2 test suites ran. (41 ms total)
[  PASSED  ] 1 test.
[  SKIPPED ] 1 test, listed below:
[  SKIPPED ] Set/Param.Skips/Tape
[  FAILED  ] 2 tests, listed below:
[  FAILED  ] Plain.Fails
[  FAILED  ] Set/Param.Fails/Tape, where GetParam() = Tape, triplet
EOF

output=$(
    source "${ROOT_DIR}/scripts/check-report.sh"
    record_gtest_cases "${WORK}/run.txt" Run "in the test"
)

# record() writes a failure's lines joined by spaces, the last one too.
expected_lines=(
    "[       OK ] Run_Passes"
    "[  FAILED  ] Run_Fails: in the test: plain.cpp:10: Failure Expected equality of these values: 1 and 2 "
    "[  FAILED  ] Run_Fails_Tape: in the test: param.cpp:20: Failure Value of: saved.has (\"feel\") "
    "[  SKIPPED ] Run_Skips_Tape: skipped by the test program: param.cpp:30: Skipped no bundle named"
)
expected=$(printf '%s\n' "${expected_lines[@]}")

if [ "${output}" = "${expected}" ]; then
    echo "ok: each case once, with its own lines"
else
    printf 'FAILED: expected\n%s\ngot\n%s\n' "${expected}" "${output}"
    exit 1
fi
