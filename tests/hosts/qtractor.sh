# Qtractor (Debian's 0.9.31) hosts CLAP. Its plug-in scanner, the program Qtractor runs on every
# file it finds before listing it, reads the CLAP build without a display and prints the line the
# plug-in list shows: name, audio ports, MIDI ports, parameters and whether it has a window.

QTRACTOR_SCANNER_GLOB="/usr/lib/*/qtractor/qtractor_plugin_scan"

check_qtractor() {
    local name=Qtractor_ScannerListsTheClapWithStereoPortsAndItsWindow
    local scanner
    scanner=$(compgen -G "${QTRACTOR_SCANNER_GLOB}" | head -n 1)
    if [ -z "${scanner}" ]; then
        record "${name}" "CLAP: qtractor_plugin_scan not found (${QTRACTOR_SCANNER_GLOB}; Debian package qtractor)"
        return
    fi

    local output status
    output=$(echo "CLAP:${CLAP_FILE}" | timeout 120 "${scanner}" 2> "${WORK_DIR}/scan.stderr")
    status=$?
    printf '%s\n' "${output}" > "${WORK_DIR}/scan.txt"
    echo "    qtractor_plugin_scan: ${output}"

    # TYPE|name|audio in:out|MIDI in:out|parameters in:out|flags|file|index|ID; the parameters are
    # those of the LV2 build (its dsp.ttl lists each once).
    local parameters
    parameters=$(grep -c 'a lv2:Parameter' "${LV2_BUNDLE}/dsp.ttl")
    local type plugin audio midi controls flags rest
    IFS='|' read -r type plugin audio midi controls flags rest <<< "${output}"

    local failure=""
    if [ "${status}" -ne 0 ] || [ "$(grep -c . <<< "${output}")" -ne 1 ]; then
        failure="the scanner exited ${status} and printed: ${output:-nothing} $(tail -n 3 "${WORK_DIR}/scan.stderr")"
    elif [ "${type}|${plugin}|${audio}|${midi}|${controls}" != "CLAP|Trevask Ping Pong|2:2|1:1|${parameters}:0" ]; then
        failure="listed as ${type}|${plugin}|${audio}|${midi}|${controls}, expected CLAP|Trevask Ping Pong|2:2|1:1|${parameters}:0"
    elif [[ ",${flags}," != *,GUI,* ]]; then
        failure="no window in the flags ${flags}"
    fi
    record "${name}" "${failure:+CLAP in Qtractor: ${failure}}"
}
