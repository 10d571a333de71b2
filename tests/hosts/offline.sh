# Offline LV2 hosts render a file through the bundle, which must sound exactly as the renderer
# does with the same (default) settings: lv2file, then ecasound's LV2 chain operator.
#
# Neither host can set this plug-in's parameters: JUCE exposes them as patch:Parameter properties
# on the atom port, not as control ports, and both hosts only know control ports. So both use the
# defaults, and so does the renderer.
#
# What these two hosts give the plug-in today (Debian 12):
#   lv2file 0.95 offers urid:map, urid:unmap and options:options, but not
#     buf-size#boundedBlockLength, which the bundle lists as required; JUCE's instantiate then
#     returns nothing and lv2file says "Failed to instantiate plugin!".
#   ecasound 2.9.3 registers only plug-ins whose required ports are all audio or control ports
#     (this one has two atom ports), and instantiates without any host feature; -elv2:URI then
#     says "Unable to find LV2 plugin".
# Each check skips, naming what the host lacks, only when exactly that happens, and compares the
# audio as soon as a host version can run the plug-in.

OFFLINE_URI="https://www.nolvane.com/plugins/trevask-ping-pong"
OFFLINE_BLOCK=512

# Renders the shared input with the renderer at the defaults, once.
offline_reference() {
    [ -f "${WORK_DIR}/reference.wav" ] && return 0
    timeout 300 "${RENDER_TOOL}" "${WORK_DIR}/input.wav" "${WORK_DIR}/reference.wav" --block "${OFFLINE_BLOCK}" \
        > "${WORK_DIR}/render.txt" 2>&1
}

# Compares a host's render with the renderer's over the host's length (neither host renders a
# tail past the input), or says why not.
offline_compare() {
    local host="$1" rendered="$2"
    if ! offline_reference; then
        echo "the renderer failed: $(tail -n 3 "${WORK_DIR}/render.txt")"
        return
    fi
    local comparison
    comparison=$("${WAV_TOOL}" compare "${WORK_DIR}/reference.wav" "${rendered}" 1e-5 2>&1)
    case $? in
        0) echo "    ${host}: ${comparison}" >&2 ;;
        1) echo "LV2 in ${host} at the defaults, against trevask-render: ${comparison}, above 1e-5" ;;
        *) echo "LV2 in ${host}: cannot compare its output: ${comparison}" ;;
    esac
}

# Whether the bundle, read as lilv reads it, requires a host feature.
offline_bundle_requires() {
    LV2_PATH="${OFFLINE_LV2_PATH}" lv2info "${OFFLINE_URI}" 2>/dev/null \
        | sed -n '/Required Features:/,/Optional Features:/p' | grep -q -- "$1"
}

offline_lv2file() {
    local name=Lv2file_MatchesRenderer out="${WORK_DIR}/lv2file.wav" log="${WORK_DIR}/lv2file.txt" status
    if ! command -v lv2file >/dev/null; then
        record "${name}" "LV2: lv2file is not installed (Debian package lv2file)"
        return
    fi

    # The input file's format is the output's: 32-bit float. Stereo in, stereo out: lv2file maps
    # the file's channels to the plug-in's audio inputs in order when the counts match.
    (cd "${WORK_DIR}" && LV2_PATH="${OFFLINE_LV2_PATH}" timeout 300 \
        lv2file -b "${OFFLINE_BLOCK}" -i input.wav -o lv2file.wav "${OFFLINE_URI}") > "${log}" 2>&1
    status=$?

    if [ "${status}" -ne 0 ] && grep -q 'Failed to instantiate plugin' "${log}" \
        && offline_bundle_requires 'buf-size#boundedBlockLength' \
        && ! grep -qa 'buf-size#boundedBlockLength' "$(command -v lv2file)"; then
        skip "${name}" "lv2file $(dpkg-query -W -f='${Version}' lv2file 2>/dev/null) does not offer buf-size#boundedBlockLength, which the plug-in requires (ran: lv2file -b ${OFFLINE_BLOCK} -i input.wav -o lv2file.wav ${OFFLINE_URI}; it said: $(grep -m1 'Failed' "${log}"))"
        return
    fi
    if [ "${status}" -ne 0 ] || [ ! -s "${out}" ]; then
        record "${name}" "LV2 in lv2file: exit ${status}: $(tail -n 3 "${log}")"
        return
    fi
    record "${name}" "$(offline_compare lv2file "${out}")"
}

offline_ecasound() {
    local name=Ecasound_MatchesRenderer out="${WORK_DIR}/ecasound.wav" log="${WORK_DIR}/ecasound.txt" status
    if ! command -v ecasound >/dev/null; then
        record "${name}" "LV2: ecasound is not installed (Debian package ecasound)"
        return
    fi

    # f32_le: the output stays float, as the renderer's; -b: the renderer's block size.
    local command=(ecasound -b:"${OFFLINE_BLOCK}" "-f:f32_le,2,48000" -i:input.wav -o:ecasound.wav -elv2:"${OFFLINE_URI}")
    (cd "${WORK_DIR}" && LV2_PATH="${OFFLINE_LV2_PATH}" timeout 300 "${command[@]}") > "${log}" 2>&1
    status=$?

    if grep -q 'Unable to find LV2 plugin' "${log}"; then
        # Its list of plug-ins it will run: when this one is missing there, ecasound refused it.
        local registered
        registered=$(printf 'lv2-register\nq\n' | LV2_PATH="${OFFLINE_LV2_PATH}" timeout 60 ecasound -c 2>&1 | grep -c -- "-elv2:${OFFLINE_URI}")
        if [ "${registered}" -eq 0 ]; then
            skip "${name}" "ecasound $(dpkg-query -W -f='${Version}' ecasound 2>/dev/null) does not register the plug-in: it takes only plug-ins whose required ports are all audio or control ports (this one has atom ports) and gives no host features (ran: ${command[*]}; it said: Unable to find LV2 plugin)"
            return
        fi
    fi
    if [ "${status}" -ne 0 ] || [ ! -s "${out}" ] || grep -q 'ERROR' "${log}"; then
        record "${name}" "LV2 in ecasound: exit ${status}: $(grep -m3 'ERROR' "${log}" || tail -n 3 "${log}")"
        return
    fi
    record "${name}" "$(offline_compare ecasound "${out}")"
}

check_offline() {
    # Only the built bundle: LV2_PATH replaces the default folders, so an installed copy in
    # ~/.lv2 cannot answer instead.
    OFFLINE_LV2_PATH="$(dirname "${LV2_BUNDLE}")"

    # Two seconds of noise: dry sound and four rounds of echoes at the default 0.4 s delay.
    if ! "${WAV_TOOL}" noise "${WORK_DIR}/input.wav" 2 > "${WORK_DIR}/input.txt" 2>&1; then
        record Lv2file_MatchesRenderer "no input: trevask-wav noise failed: $(cat "${WORK_DIR}/input.txt")"
        record Ecasound_MatchesRenderer "no input: trevask-wav noise failed: $(cat "${WORK_DIR}/input.txt")"
        return
    fi

    offline_lv2file
    offline_ecasound
}
