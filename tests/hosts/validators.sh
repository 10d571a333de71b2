# The two validators VST3 plug-ins are usually put through in CI: Tracktion's pluginval at its
# strictest (fuzzing, threads, state, editor, every rate and block size) and Steinberg's own VST3
# validator. Neither is a Debian package; prebuilt copies sit in ../shared/validators only in this
# project's CI and workspaces, so a clone elsewhere skips them and says so. The Windows stage
# (scripts/test-windows.sh) runs the VST3 validator's Windows build through the same functions.

# "Test group: failure" lines of a pluginval log: JUCE's test runner prints each failed expectation
# as "!!! Test N failed: ..." under the group's "Starting tests in: ..." line.
pluginval_failures() {
    awk '
        /^Starting tests in: / { group = $0; sub(/^Starting tests in: (pluginval \/ )?/, "", group); sub(/\.\.\.$/, "", group); next }
        /^!!! Test [0-9]+ failed/ || /^\*\*\* FAILED/ { print group ": " $0 }
    ' "$1"
}

# The names of the VST3 validator's failed tests: each test prints "[Name]", its log, and then
# "[Succeeded]" or "[XXXXXXX Failed]"; the last error line before the verdict goes with it.
vst3validator_failures() {
    awk '
        /^\[XXXXXXX Failed\]$/  { print test (error != "" ? " (" error ")" : ""); next }
        /^\[Succeeded\]$/       { next }
        /^\[.*\]$/              { test = $0; error = ""; next }
        /ERROR/                 { error = $0 }
    ' "$1"
}

# Skips the checks named, saying why, when the validators folder is absent; true then.
skipped_without_validators() {
    [ ! -d "${VALIDATORS_DIR}" ] || return 1
    local name
    for name in "$@"; do
        skip "${name}" "no validators folder at ${VALIDATORS_DIR} (it exists only in this project's CI and workspaces)"
    done
}

# Records the check NAME from a VST3 validator's LOG and exit STATUS: it passes only with a result
# line that counts no failure and exit status 0.
record_vst3validator() {
    local name="$1" log="$2" status="$3" summary
    summary=$(grep -o 'Result: [0-9]* tests passed, [0-9]* tests failed' "${log}" | tail -n 1)
    echo "    ${name}: ${summary:-no result line}, exit ${status}; log in ${log}"

    local failure=""
    if [ "${status}" -ne 0 ] || [ -z "${summary}" ] || ! grep -q ' 0 tests failed$' <<< "${summary}"; then
        failure="Steinberg's validator (exit ${status}): ${summary:-no result line}; failed: $(vst3validator_failures "${log}" | head -n 20)"
        [ -n "${summary}" ] || failure+=" last lines: $(tail -n 5 "${log}")"
    fi
    record "${name}" "${failure}"
}

check_validators() {
    local pluginval="${VALIDATORS_DIR}/pluginval"
    local validator="${VALIDATORS_DIR}/vst3-validator"

    skipped_without_validators Pluginval_Strictness10 Vst3Validator_Passes && return

    # The plug-in's own preferences go to the work folder, not the user's settings.
    local settings="${WORK_DIR}/settings"
    mkdir -p "${settings}"

    if [ ! -x "${pluginval}" ]; then
        skip Pluginval_Strictness10 "no pluginval binary at ${pluginval}"
    else
        local log="${WORK_DIR}/pluginval.txt" status start=${SECONDS}
        # Strictness 10 fuzzes every parameter at three rates and five block sizes and opens the
        # editor (hence the X server); about 20 s here, so an hour means it hangs. It also runs
        # the VST3 validator inside when given one.
        local with_validator=()
        [ -x "${validator}" ] && with_validator=(--vst3validator "${validator}")
        TREVASK_SETTINGS_DIR="${settings}" timeout 3600 xvfb-run -a -s "-screen 0 1280x1024x24" \
            "${pluginval}" --strictness-level 10 --timeout-ms 120000 "${with_validator[@]}" \
            --output-dir "${WORK_DIR}" --validate "${VST3_BUNDLE}" > "${log}" 2>&1
        status=$?
        echo "    pluginval took $(( SECONDS - start )) s, exit ${status}; log in ${log}"
        grep '^!!! WARNING' "${log}" | sed 's/^/    pluginval: /'

        local failure=""
        if [ "${status}" -eq 124 ]; then
            failure="VST3 in pluginval: still running after an hour; last lines: $(tail -n 3 "${log}")"
        elif [ "${status}" -ne 0 ] || ! grep -qx 'SUCCESS' "${log}"; then
            failure="VST3 in pluginval at strictness 10 (exit ${status}): $(pluginval_failures "${log}" | head -n 20)"
            [ -n "$(pluginval_failures "${log}")" ] || failure+=" last lines: $(tail -n 5 "${log}")"
        fi
        record Pluginval_Strictness10 "${failure}"
    fi

    if [ ! -x "${validator}" ]; then
        skip Vst3Validator_Passes "no vst3-validator binary at ${validator}"
    else
        local log="${WORK_DIR}/vst3-validator.txt" status
        # -e runs the extensive tests too.
        TREVASK_SETTINGS_DIR="${settings}" timeout 900 "${validator}" -e "${VST3_BUNDLE}" > "${log}" 2>&1
        status=$?
        record_vst3validator Vst3Validator_Passes "${log}" "${status}"
    fi
}
