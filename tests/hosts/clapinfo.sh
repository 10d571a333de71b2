# clap-info (prebuilt in ../shared/validators) opens the CLAP build as a host's plug-in scanner
# does: the entry and factory, then an instance created, initialised and activated, and every
# extension it offers. It processes no audio (the CLAP host of tests/host does). Its report must
# describe the plug-in the LV2 build describes, parameter for parameter in the same plain units.

CLAPINFO_CHECKS=(ClapInfo_OnePluginInTheFile ClapInfo_DescriptorIdNameAndFeatures ClapInfo_StereoAudioPortsAndNotePorts
                 ClapInfo_ParametersAreTheLv2Builds ClapInfo_LatencyTailStateAndWindow)

clapinfo_fail_all() {
    local check
    for check in "${CLAPINFO_CHECKS[@]}"; do
        record "${check}" "$1"
    done
}

check_clapinfo() {
    local tool="${VALIDATORS_DIR}/clap-info"
    if [ ! -x "${tool}" ]; then
        local check
        for check in "${CLAPINFO_CHECKS[@]}"; do
            skip "${check}" "no clap-info at ${tool} (../shared/validators exists only in this project's CI and workspaces)"
        done
        return
    fi

    local report="${WORK_DIR}/clap-info.json" errors="${WORK_DIR}/clap-info.stderr" status
    timeout 120 "${tool}" "${CLAP_FILE}" > "${report}" 2> "${errors}"
    status=$?
    if [ "${status}" -ne 0 ]; then
        clapinfo_fail_all "CLAP: clap-info exited ${status}: $(tail -n 5 "${errors}")"
        return
    fi
    if grep -qi 'error' "${errors}"; then
        clapinfo_fail_all "CLAP: clap-info reported: $(grep -i 'error' "${errors}" | head -n 5)"
        return
    fi

    local results check failure
    if ! results=$(/usr/bin/python3 "${HOSTS_DIR}/clapinfo.py" "${report}" "${LV2_BUNDLE}/dsp.ttl" 2>&1); then
        clapinfo_fail_all "CLAP: the clap-info report could not be read: ${results}"
        return
    fi
    while IFS=$'\t' read -r check failure; do
        record "${check}" "${failure:+CLAP in clap-info: ${failure}}"
    done <<< "${results}"
}
