# Ardour: Debian 12's Ardour 7.3 (package ardour), headless through its Lua session tool
# ardour7-lua on the dummy audio backend: 48 kHz sessions, 1024-sample cycles, stereo audio tracks
# with the panner bypassed, the master bus exported as 32-bit float WAV (tests/hosts/ardour/export).
# For the VST3 and the LV2 bundle alike: one session, built by one process (tests/hosts/ardour/
# session.lua build), each export from it made by a process of its own (session.lua export), and
# a last process that reopens it (reopen.lua). Checks, one test case each per format:
#   InsertedByName              "Trevask Ping Pong" of that format, inserted by name, shows its eleven parameters
#   ExportMatchesRenderer       an exported noise burst equals the command-line renderer's, to 1e-5
#   SyncFollowsSessionTempo     with sync on, the echo of a click is a quarter note at 100 and 140 BPM
#   BypassPassesInputUnchanged  Ardour's bypass passes the input unchanged (VST3: through the plug-in's own "Bypass")
#   AutomationMovesTheSound     a Mix automation lane changes the sound at its point, not before
#   SmoothDelayLaneExportsClickFree a lane sweeping Delay under a 220 Hz sine adds next to nothing
#                               above 2 kHz with Changes at Smooth, and clicks with it at Step
#   SettingsSurviveSaveAndReopen every parameter at a non-default value, read back from a new process
#   PresetMenuKeepsSyncAndBypass the preset menu lists the six factory presets, and one loaded from
#                               it over Sync and Bypass on sets its values and leaves both on
#                               (tests/hosts/ardour/presets.lua)
# Ardour's configuration and plug-in cache live in WORK_DIR; it sees exactly the built bundles.

ARDOUR_CASES=(InsertedByName ExportMatchesRenderer SyncFollowsSessionTempo
              BypassPassesInputUnchanged AutomationMovesTheSound SmoothDelayLaneExportsClickFree
              SettingsSurviveSaveAndReopen)

# label, lower, upper as Ardour shows each parameter: VST3 controls are normalised, the LV2
# patch properties carry the plug-in's real ranges.
ARDOUR_PARAMETERS=("Balance 0 1" "Delay 0 2" "Feedback 0 0.9" "Lfo 0 1" "Frequency 0 5"
                   "Mix 0 1" "Sync 0 1" "Bypass 0 1" "Presets 1 10" "Changes 0 2" "Feel 0 2")

# lfo=1 takes the LFO's phase out of the sound, so the output does not depend on how long Ardour
# ran the plug-in before exporting: rendered after 0.31 s of silence, the same noise comes out
# within 1.3e-6 of a render without it at lfo=1, but 0.06 apart at lfo=0. The delay lines and the
# follower are empty at the export: the track has had no input but its region, which starts the
# session, and the export starts there.
ARDOUR_MATCH_SETTINGS="balance=0.5,delay=0.25,feedback=0.5,lfo=1,frequency=3,mix=0.7"
# Every parameter away from its default, the switches included.
ARDOUR_SAVED_SETTINGS="balance=0.3,delay=1.25,feedback=0.45,lfo=0.35,frequency=3.5,mix=0.65,sync=1,bypass=1,presets=4,changes=1,feel=2"

# Tempo sync: a crotchet's delay (0.6 s is a quarter note at 100 BPM), one echo, both input sides.
ARDOUR_SYNC_SETTINGS="sync=1,delay=0.6,feedback=0,balance=0.5"

ARDOUR_SCRIPTS="${ROOT_DIR}/tests/hosts/ardour"
ARDOUR_NOISE_SECONDS=2
ARDOUR_CLICK_SECONDS=2.5
ARDOUR_CLICK_AT=0.5
ARDOUR_TAIL_SECONDS=1     # exported after the noise
ARDOUR_AUTOMATION_AT=1.2  # the first point of the Mix lane

# The click test through a lane: the faded-in 220 Hz sine, Delay swept from 0.2 s to 0.6 s over the
# session's first 2 s (FROM:TO:SECONDS, as trevask-render's --ramp takes it), exported once with
# Changes at Smooth and once at Step. What a sweep adds above 2 kHz, against the whole, must stay
# below ARDOUR_CLICK_FREE_DB in Smooth, and rise above ARDOUR_CLICKS_DB in Step, which clicks at every
# block the Delay moves in: a lane that moves nothing would measure the same in both, about -145 dB.
ARDOUR_SINE_SECONDS=3
ARDOUR_SWEEP="0.2:0.6:2"
ARDOUR_SWEEP_SETTINGS="mix=1,feedback=0.5,balance=0.5"
ARDOUR_CLICK_FREE_DB=-70
ARDOUR_CLICKS_DB=-50

# Runs ardour7-lua (or another Ardour program) with Ardour's home, configuration and caches in
# WORK_DIR and only the built LV2 bundle on the LV2 path.
ardour_env() {
    env HOME="${ARDOUR_HOME}" XDG_CONFIG_HOME="${ARDOUR_HOME}/.config" \
        XDG_CACHE_HOME="${ARDOUR_HOME}/.cache" XDG_DATA_HOME="${ARDOUR_HOME}/.local/share" \
        LV2_PATH="${ARDOUR_HOME}/.lv2" "$@"
}

# Ardour's headless start reads only its plug-in cache (PluginManager::refresh (true)) and 7.3's
# Lua API has no rescan call, so the VST3 cache is written by Ardour's own scanner, the program
# its Plugin Manager runs on "Rescan". LV2 bundles are found through lilv at every start.
ardour_prepare_home() {
    ARDOUR_HOME="${WORK_DIR}/home"
    mkdir -p "${ARDOUR_HOME}/.vst3" "${ARDOUR_HOME}/.lv2" "${ARDOUR_HOME}/.config/ardour7/export" || return 1
    # Copies, not links: a rebuild during the checks must not swap the libraries under Ardour.
    cp -R -p "${VST3_BUNDLE}" "${ARDOUR_HOME}/.vst3/" || return 1
    cp -R -p "${LV2_BUNDLE}" "${ARDOUR_HOME}/.lv2/" || return 1
    cp "${ROOT_DIR}/tests/hosts/ardour/export/"trevask-float.* "${ARDOUR_HOME}/.config/ardour7/export/" || return 1

    local libdir scanner
    libdir=$(sed -n 's/^export ARDOUR_DLL_PATH=//p' "$(command -v ardour7-lua)")
    scanner="${libdir:-/usr/lib/ardour7}/ardour-vst3-scanner"
    ardour_env LD_LIBRARY_PATH="${libdir:-/usr/lib/ardour7}" timeout 120 "${scanner}" -q -f \
        "${ARDOUR_HOME}/.vst3/$(basename "${VST3_BUNDLE}")" > "${WORK_DIR}/vst3-scan.log" 2>&1
}

# The value of RESULT lines: ardour_fact LOG KEY [FIRST_FIELD] prints the fields after KEY of
# every matching line (only those whose first field is FIRST_FIELD, when given).
ardour_fact() {
    local log="$1" key="$2" first="${3:-}"
    if [ -n "${first}" ]; then
        awk -v k="${key}" -v f="${first}" '$1 == "RESULT" && $2 == k && $3 == f { $1 = ""; $2 = ""; $3 = ""; sub(/^ +/, ""); print }' "${log}"
    else
        awk -v k="${key}" '$1 == "RESULT" && $2 == k { $1 = ""; $2 = ""; sub(/^ +/, ""); print }' "${log}"
    fi
}

# Why a fact is missing: the end of the Ardour run's output.
ardour_run_failure() {
    local log="$1" status="$2"
    echo "ardour7-lua exited with ${status} before this check's results; last output: $(grep -v -e '^RESULT' -e 'MP3' -e 'call-slot' -e 'midi-audition' -e 'Butler drops' "${log}" | tail -n 3 | cut -c1-300 | tr '\n' ' ')"
}

# Is |a - b| <= tolerance?
ardour_near() {
    awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= t) }'
}

ardour_check_inserted() {
    local format="$1" log="$2" status="$3"
    local plugin problems="" expected label lower upper got
    plugin=$(ardour_fact "${log}" PLUGIN)
    if [ -z "${plugin}" ]; then
        ardour_run_failure "${log}" "${status}"
        return
    fi
    [ "${plugin}" = "${format} Trevask Ping Pong" ] \
        || problems+="Ardour inserted \"${plugin}\" instead of the ${format} \"Trevask Ping Pong\"; "
    local count
    count=$(ardour_fact "${log}" PARAMETER | wc -l)
    [ "${count}" -eq "${#ARDOUR_PARAMETERS[@]}" ] || problems+="${count} parameters instead of ${#ARDOUR_PARAMETERS[@]} ($(ardour_fact "${log}" PARAMETER | awk '{print $1}' | tr '\n' ' ')); "
    for expected in "${ARDOUR_PARAMETERS[@]}"; do
        read -r label lower upper <<< "${expected}"
        [ "${format}" = VST3 ] && { lower=0; upper=1; }
        got=$(ardour_fact "${log}" PARAMETER "${label}")
        if [ -z "${got}" ]; then
            problems+="no parameter \"${label}\"; "
        elif ! ardour_near "${got%% *}" "${lower}" 1e-6 || ! ardour_near "${got##* }" "${upper}" 1e-6; then
            problems+="\"${label}\" ranges ${got/ / to } instead of ${lower} to ${upper}; "
        fi
    done
    echo "${problems}"
}

ardour_check_match() {
    local format="$1" log="$2" status="$3" exported="$4" block="$5"
    if [ ! -f "${exported}" ] || [ -z "${block}" ]; then
        ardour_run_failure "${log}" "${status}"
        return
    fi
    local reference="${WORK_DIR}/renderer-${format}.wav" args=() setting
    for setting in ${ARDOUR_MATCH_SETTINGS//,/ }; do args+=(--set "${setting}"); done
    if ! "${RENDER_TOOL}" "${ARDOUR_NOISE}" "${reference}" "${args[@]}" --block "${block}" \
            --tail "${ARDOUR_TAIL_SECONDS}" > "${WORK_DIR}/renderer-${format}.log" 2>&1; then
        echo "the renderer failed: $(tail -n 2 "${WORK_DIR}/renderer-${format}.log")"
        return
    fi
    local compared
    compared=$("${WAV_TOOL}" compare "${exported}" "${reference}" 1e-5) \
        || echo "Ardour's export (${ARDOUR_MATCH_SETTINGS}) differs from the renderer's: ${compared}"
}

ardour_check_sync() {
    local logs="$1" bpm log file tempo onsets click echo expected problems=""
    for bpm in 100 140; do
        log="${logs}/export-sync-${bpm}.log"
        file=$(ardour_fact "${log}" EXPORT "sync-${bpm}")
        if [ ! -f "${file}" ]; then
            problems+="no export at ${bpm} BPM: $(ardour_run_failure "${log}" "$(cat "${log%.log}.status")"); "
            continue
        fi
        tempo=$(ardour_fact "${log}" TEMPO "${bpm}")
        if ! ardour_near "${tempo:-0}" "${bpm}" 1e-6; then
            problems+="the session opened for ${bpm} BPM runs at '${tempo}' BPM; "
            continue
        fi
        onsets=$("${WAV_TOOL}" onsets "${file}" 0 0.01)
        click=$(sed -n 1p <<< "${onsets}")
        echo=$(sed -n 2p <<< "${onsets}")
        expected=$(awk -v b="${bpm}" 'BEGIN { printf "%.6f", 60 / b }')
        if [ -z "${click}" ] || ! ardour_near "${click}" "${ARDOUR_CLICK_AT}" 0.001; then
            problems+="at ${bpm} BPM the click came out at '${click}' s instead of ${ARDOUR_CLICK_AT} s; "
        elif [ -z "${echo}" ]; then
            problems+="at ${bpm} BPM no echo after the click; "
        elif ! ardour_near "$(awk -v a="${echo}" -v b="${click}" 'BEGIN { print a - b }')" "${expected}" 0.001; then
            problems+="at ${bpm} BPM the first echo came $(awk -v a="${echo}" -v b="${click}" 'BEGIN { printf "%.4f", a - b }') s after the click instead of ${expected} s (a quarter note); "
        fi
    done
    echo "${problems}"
}

ardour_check_bypass() {
    local format="$1" log="$2" status="$3" file problems="" compared tail parameter enabled
    file=$(ardour_fact "${log}" EXPORT bypass)
    if [ ! -f "${file}" ]; then
        ardour_run_failure "${log}" "${status}"
        return
    fi
    enabled=$(ardour_fact "${log}" BYPASS_ENABLED)
    [ "${enabled}" = 0 ] || problems+="Ardour still shows the plug-in enabled after bypassing it; "
    # The export runs ARDOUR_TAIL_SECONDS past the input; that tail must be there and silent.
    compared=$("${WAV_TOOL}" compare "${file}" "${ARDOUR_NOISE}" 1e-5 --tail "${ARDOUR_TAIL_SECONDS}") \
        || problems+="the bypassed export differs from the input: ${compared}; "
    tail=$("${WAV_TOOL}" peak "${file}" "${ARDOUR_NOISE_SECONDS}" "$(awk -v a="${ARDOUR_NOISE_SECONDS}" -v b="${ARDOUR_TAIL_SECONDS}" 'BEGIN { print a + b }')" 2>&1)
    # Two peaks or nothing passes: missing fields would compare as 0.
    awk -v p="${tail}" 'BEGIN { exit !(split(p, v, " ") == 2 && v[1] ~ /^[0-9.]+$/ && v[2] ~ /^[0-9.]+$/ && v[1] <= 1e-6 && v[2] <= 1e-6) }' \
        || problems+="the bypassed export is not silent after the input (peaks '${tail}'); "
    # Ardour maps its bypass onto a VST3 plug-in's designated bypass parameter
    # (PluginInsert::enable and VST3Plugin::designated_bypass_port): the plug-in's "Bypass" must
    # read 1. The LV2 build exposes no bypass parameter to the host on purpose; Ardour clears its
    # lv2:enabled port instead, which the export above covers.
    if [ "${format}" = VST3 ]; then
        parameter=$(ardour_fact "${log}" BYPASS_PARAMETER)
        ardour_near "${parameter:-x}" 1 1e-6 \
            || problems+="the plug-in's own \"Bypass\" parameter reads '${parameter}' while Ardour bypasses it, not 1; "
    fi
    echo "${problems}"
}

ardour_check_automation() {
    local log="$1" status="$2" block="$3" rate="$4" file at
    file=$(ardour_fact "${log}" EXPORT automation)
    at=$(ardour_fact "${log}" AUTOMATION)
    if [ ! -f "${file}" ] || [ "$(cut -d ' ' -f 1-2 <<< "${at}")" != "2 play" ] || [ -z "${block}" ]; then
        echo "no export with a Mix lane of two points in Play (got '${at}'): $(ardour_run_failure "${log}" "${status}")"
        return
    fi
    # The left output is silent while Mix is 0 and carries echoes once it is 1. A VST3 plug-in
    # built with the framework takes the last automation value Ardour queues for a cycle from that
    # cycle's first sample, so the change may lead the point by up to one cycle (BLOCK samples);
    # the LV2 gets its value at the start of the (split) cycle. Mix reaches 1 at the point + 10 ms.
    local quiet_until loud_from loud_to problems="" before after
    quiet_until=$(awk -v a="${ARDOUR_AUTOMATION_AT}" -v b="${block}" -v r="${rate}" 'BEGIN { print a - b / r }')
    loud_from=$(awk -v a="${ARDOUR_AUTOMATION_AT}" 'BEGIN { print a + 0.01 }')
    loud_to=$(awk -v a="${ARDOUR_AUTOMATION_AT}" 'BEGIN { print a + 0.06 }')
    before=$("${WAV_TOOL}" peak "${file}" 0 "${quiet_until}" | awk '{print $1}')
    after=$("${WAV_TOOL}" peak "${file}" "${loud_from}" "${loud_to}" | awk '{print $1}')
    awk -v p="${before:-x}" 'BEGIN { exit !(p != "x" && p <= 1e-6) }' \
        || problems+="the left output peaks at '${before}' up to ${quiet_until} s, before the automation point at ${ARDOUR_AUTOMATION_AT} s (Mix 0 keeps it silent); "
    awk -v p="${after:-0}" 'BEGIN { exit !(p > 0.01) }' \
        || problems+="the left output peaks at only '${after}' from ${loud_from} to ${loud_to} s, after the point (Mix 1 brings the echoes); "
    echo "${problems}"
}

# The energy above 2 kHz against the whole, in dB, of the export of sweep MODE (smooth, step), as
# written in its log in LOGS; nothing when there is no export. The window is the whole export.
# It starts at the session's start, with the sine (an export has no lead-in: the sync check's click
# lands on its sample), where the wet-only output is silent, so the high-pass filters start at rest
# rather than on a step into a running sine, which would measure as a click of its own. It ends
# with the sine's region, a second after the lane's last point, before the input's end could add
# an edge.
ardour_sweep_figure() {
    local logs="$1" mode="$2" file
    file=$(ardour_fact "${logs}/export-sweep-${mode}.log" EXPORT "sweep-${mode}")
    [ -f "${file}" ] && "${WAV_TOOL}" highband "${file}" 0 "${ARDOUR_SINE_SECONDS}" 2>&1
}

ardour_check_sweep() {
    local logs="$1" mode log lane figure problems=""
    for mode in smooth step; do
        log="${logs}/export-sweep-${mode}.log"
        lane=$(ardour_fact "${log}" AUTOMATION)
        figure=$(ardour_sweep_figure "${logs}" "${mode}")
        if [ -z "${figure}" ] || [ "${lane}" != "2 play linear" ]; then
            problems+="no ${mode} export with a linear Delay lane of two points in Play (got '${lane}'): $(ardour_run_failure "${log}" "$(cat "${log%.log}.status")"); "
        elif ! awk -v f="${figure}" 'BEGIN { exit !(f ~ /^-?[0-9.]+$/) }'; then
            problems+="trevask-wav could not measure the ${mode} export: ${figure}; "
        elif [ "${mode}" = smooth ] && ! awk -v f="${figure}" -v l="${ARDOUR_CLICK_FREE_DB}" 'BEGIN { exit !(f < l) }'; then
            problems+="with Changes at Smooth the Delay sweep adds ${figure} dB above 2 kHz, not below ${ARDOUR_CLICK_FREE_DB} dB: it clicks; "
        elif [ "${mode}" = step ] && ! awk -v f="${figure}" -v l="${ARDOUR_CLICKS_DB}" 'BEGIN { exit !(f > l) }'; then
            problems+="with Changes at Step the Delay sweep adds only ${figure} dB above 2 kHz, not above ${ARDOUR_CLICKS_DB} dB: the lane did not move the Delay block by block, so Smooth's figure proves nothing; "
        fi
    done
    echo "${problems}"
}

ardour_check_reopen() {
    local log="$1" reopen_log="$2" status="$3" reopen_status="$4" problems="" entry id saved intended reopened
    if ! grep -q '^RESULT DONE' "${log}"; then
        echo "the session was not saved: $(ardour_run_failure "${log}" "${status}")"
        return
    fi
    for entry in "${ARDOUR_PARAMETERS[@]}"; do
        id=$(awk '{print tolower($1)}' <<< "${entry}")
        read -r saved intended <<< "$(ardour_fact "${log}" SAVED "${id}")"
        reopened=$(ardour_fact "${reopen_log}" REOPENED "${id}")
        if ! ardour_near "${saved:-x}" "${intended:-y}" 1e-4; then
            problems+="${id} was ${saved} before saving, not ${intended}; "
        elif ! ardour_near "${reopened:-x}" "${intended}" 1e-4; then
            problems+="${id} reads '${reopened}' after reopening instead of ${intended}; "
        fi
    done
    grep -q '^RESULT DONE' "${reopen_log}" \
        || problems+="$(ardour_run_failure "${reopen_log}" "${reopen_status}"); "
    echo "${problems}"
}

# Runs ardour7-lua under gdb: ardour_lua_traced LOG TRACE ARGUMENTS... The tool's output goes to
# LOG, gdb's to TRACE: on a fatal signal the frames of the thread that got it (frames.py), then the
# backtrace of every thread. Prints the tool's exit status, 128 + the signal's number for a fatal signal.
ardour_lua_traced() {
    local log="$1" trace="$2" status signal
    shift 2
    # gdb follows a shell that sends the output to LOG through the wrapper script's execs into
    # Ardour's program, which keeps the wrapper's environment. Every signal but the fatal ones
    # goes straight to Ardour, which uses some. The libraries' symbols are read only once it has
    # stopped: reading those of each library Ardour opens, as it opens it, made a run of a
    # trivial script three to four times as long (21 to 34 s instead of 5 to 8).
    # shellcheck disable=SC2016
    ardour_env timeout 300 gdb -batch -nx -return-child-result \
        -iex "set debuginfod enabled off" -iex "set print thread-events off" -iex "set auto-solib-add off" \
        -ex "handle all nostop noprint pass" -ex "handle SIGSEGV SIGBUS SIGABRT SIGFPE SIGILL stop print" \
        -ex run -ex sharedlibrary -x "${ARDOUR_SCRIPTS}/frames.py" -ex "thread apply all bt 30" \
        --args /bin/sh -c 'log="$1"; shift; exec "$@" > "${log}" 2>&1' sh "${log}" ardour7-lua "$@" > "${trace}" 2>&1
    status=$?
    signal=$(sed -n 's/.* \(received\|terminated with\) signal \(SIG[A-Z0-9]*\),.*/\2/p' "${trace}" | head -n 1)
    [ -z "${signal}" ] || status=$(( 128 + $(kill -l "${signal}") ))
    echo "${status}"
}

# The frames of the thread that got the fatal signal, one a line, as "#N function in FILE".
ardour_crash_frames() {
    sed -n 's/^FRAME //p' "$1"
}

# The frames for the report, from the list on the input: the first, then the first six outside
# the C and C++ libraries (a heap check's abort starts with eight of theirs), each library by its
# file's name.
ardour_frames_summary() {
    awk 'NR == 1 || ($NF !~ /\/lib(c|stdc\+\+)\.so/ && shown++ < 6) { sub(/ in .*\//, " in "); printf "%s ", $0 }'
}

# Runs one Ardour process: ardour_session_run LOG session.lua-or-reopen.lua ARGUMENTS...
# Ardour 7.3's exporter now and then corrupts its heap, whatever the plug-in (with Ardour's own ACE
# Delay in place of this one, 1 export process in 16 died before its end, and 4 in 16 exited on a
# signal; see session.lua). With this plug-in, 10 of the 59 processes of four runs of these checks
# died, 3 of them before their end, every frame outside the plug-in (README, "Tested hosts"). Every
# crash goes into LOG's .crashes file, one a line as KIND|WHAT with the top frames of the thread
# that got the signal; KIND is "ours" when one of them lies in the plug-in's library, "unknown" when
# gdb showed none, else "ardour". Only Ardour's own crash before the run's end is run again, at most
# twice; the dead run's log and gdb's trace stay beside (NAME-crashed-N.log and
# NAME-crashed-N-trace.txt).
ardour_session_run() {
    local log="$1" script="$2" status attempt frames kind line
    shift 2
    local trace="${log%.log}-trace.txt" crashes="${log%.log}.crashes"
    rm -f "${crashes}"
    for attempt in 1 2 3; do
        status=$(ardour_lua_traced "${log}" "${trace}" "${ARDOUR_SCRIPTS}/${script}" "${ARDOUR_SCRIPTS}" "$@")
        [ "${status}" -le 128 ] && break
        frames=$(ardour_crash_frames "${trace}")
        kind=ardour
        [ -n "${frames}" ] || kind=unknown
        ! grep -qF -f <(sed 's|^|/|' <<< "${ARDOUR_PLUGIN_LIBRARIES}") <<< "${frames}" || kind=ours
        line="signal $(( status - 128 )) in ${script} (${log##*/}): $(ardour_frames_summary <<< "${frames:-no frames, see ${trace}}")"
        if [ "${kind}" != ardour ] || grep -q '^RESULT DONE' "${log}" || [ "${attempt}" = 3 ]; then
            echo "${kind}|${line}" >> "${crashes}"
            echo "Ardour died on ${line}"
            break
        fi
        echo "${kind}|${line}(run again)" >> "${crashes}"
        echo "Ardour died on ${line}; running it again" | tee -a "${log}"
        mv "${log}" "${log%.log}-crashed-${attempt}.log"
        mv "${trace}" "${log%.log}-crashed-${attempt}-trace.txt"
    done
    return "${status}"
}

# The crashes of one KIND from the lines of .crashes files on the input, joined by "; ".
ardour_crashes_of() {
    sed -n "s/^$1|//p" | sed -e ':a' -e 'N' -e '$!ba' -e 's/ *\n/; /g'
}

# Records a check with the crashes of the Ardour runs it read: ardour_record FORMAT NAME PROBLEMS
# [--note NOTE] LOG... A crash in the plug-in's library, or one whose frames are unknown, fails the
# check; Ardour's own crashes go into the report as a note beside its result, after NOTE.
ardour_record() {
    local format="$1" name="$2" problems="$3" note="" log crashes="" ours unknown ardour
    shift 3
    if [ "${1:-}" = --note ]; then
        note="$2"
        shift 2
    fi
    for log in "$@"; do
        [ -f "${log%.log}.crashes" ] && crashes+="$(cat "${log%.log}.crashes")"$'\n'
    done
    ours=$(ardour_crashes_of ours <<< "${crashes}")
    unknown=$(ardour_crashes_of unknown <<< "${crashes}")
    ardour=$(ardour_crashes_of ardour <<< "${crashes}")
    [ -z "${ours}" ] || problems+="Ardour crashed in the plug-in's library on ${ours}; "
    [ -z "${unknown}" ] || problems+="Ardour died with no frames to tell whose crash it was on ${unknown}; "
    [ -z "${ardour}" ] || note+="${note:+; }Ardour crashed in its own code on ${ardour}"
    record "Ardour_${format}_${name}" "${problems:+Ardour ${format}: ${problems}}" "${note}"
}

# The regions' inputs, written into WORK_DIR: ARDOUR_NOISE, ARDOUR_CLICK and ARDOUR_SINE.
ardour_write_inputs() {
    ARDOUR_NOISE="${WORK_DIR}/noise.wav"
    ARDOUR_CLICK="${WORK_DIR}/click.wav"
    ARDOUR_SINE="${WORK_DIR}/sine.wav"
    "${WAV_TOOL}" noise "${ARDOUR_NOISE}" "${ARDOUR_NOISE_SECONDS}" > /dev/null 2>&1 \
        && "${WAV_TOOL}" click "${ARDOUR_CLICK}" "${ARDOUR_CLICK_SECONDS}" "${ARDOUR_CLICK_AT}" > /dev/null 2>&1 \
        && "${WAV_TOOL}" sine "${ARDOUR_SINE}" "${ARDOUR_SINE_SECONDS}" > /dev/null 2>&1
}

# Builds the checks' session in one Ardour process: ardour_build_session LOG FORMAT SESSION_DIR
# BPM..., with a snapshot at each BPM.
ardour_build_session() {
    local log="$1" format="$2" session="$3"
    shift 3
    ardour_session_run "${log}" session.lua build "${format}" "${session}" \
        "${ARDOUR_NOISE}" "${ARDOUR_NOISE_SECONDS}" "${ARDOUR_CLICK}" "${ARDOUR_CLICK_SECONDS}" \
        "${ARDOUR_SINE}" "${ARDOUR_SINE_SECONDS}" "${ARDOUR_SWEEP}" \
        "${ARDOUR_SAVED_SETTINGS}" "${ARDOUR_AUTOMATION_AT}" "$@"
}

ardour_check_format() {
    local format="$1"
    local session="${WORK_DIR}/session-${format,,}" exports="${WORK_DIR}/exports-${format,,}"
    local logs="${WORK_DIR}/logs-${format,,}" status
    mkdir -p "${exports}" "${logs}"

    ardour_build_session "${logs}/build.log" "${format}" "${session}" 100 140
    status=$?
    local built=0 what settings
    grep -q '^RESULT DONE' "${logs}/build.log" && built=1
    local noise_export
    noise_export=$(awk -v a="${ARDOUR_NOISE_SECONDS}" -v b="${ARDOUR_TAIL_SECONDS}" 'BEGIN { print a + b }')
    local exports_to_run=(
        "match|${ARDOUR_MATCH_SETTINGS},seconds=${noise_export}"
        "bypass|seconds=${noise_export}"
        "sync|${ARDOUR_SYNC_SETTINGS},bpm=100,seconds=${ARDOUR_CLICK_SECONDS}"
        "sync|${ARDOUR_SYNC_SETTINGS},bpm=140,seconds=${ARDOUR_CLICK_SECONDS}"
        "automation|seconds=${ARDOUR_NOISE_SECONDS}"
        "sweep-smooth|${ARDOUR_SWEEP_SETTINGS},changes=1,seconds=${ARDOUR_SINE_SECONDS}"
        "sweep-step|${ARDOUR_SWEEP_SETTINGS},changes=0,seconds=${ARDOUR_SINE_SECONDS}"
    )
    local entry log
    for entry in "${exports_to_run[@]}"; do
        what="${entry%%|*}"
        settings="${entry#*|}"
        log="${logs}/export-${what}$(sed -n 's/.*bpm=\([0-9]*\).*/-\1/p' <<< "${settings}").log"
        if [ "${built}" = 1 ]; then
            ardour_session_run "${log}" session.lua export "${format}" "${session}" "${exports}" "${what}" "${settings}"
            echo "$?" > "${log%.log}.status"
        else
            cp "${logs}/build.log" "${log}"
            echo "${status}" > "${log%.log}.status"
        fi
    done
    local reopen_status=-
    if [ "${built}" = 1 ]; then
        ardour_session_run "${logs}/reopen.log" reopen.lua "${format}" "${session}"
        reopen_status=$?
    else
        : > "${logs}/reopen.log"
    fi

    local problems
    problems=$(ardour_check_inserted "${format}" "${logs}/build.log" "${status}")
    ardour_record "${format}" InsertedByName "${problems}" "${logs}/build.log"
    log="${logs}/export-match.log"
    problems=$(ardour_check_match "${format}" "${log}" "$(cat "${log%.log}.status")" \
        "$(ardour_fact "${log}" EXPORT match)" "$(ardour_fact "${logs}/build.log" BLOCK)")
    ardour_record "${format}" ExportMatchesRenderer "${problems}" "${log}"
    problems=$(ardour_check_sync "${logs}")
    ardour_record "${format}" SyncFollowsSessionTempo "${problems}" "${logs}/export-sync-100.log" "${logs}/export-sync-140.log"
    log="${logs}/export-bypass.log"
    problems=$(ardour_check_bypass "${format}" "${log}" "$(cat "${log%.log}.status")")
    ardour_record "${format}" BypassPassesInputUnchanged "${problems}" "${log}"
    log="${logs}/export-automation.log"
    problems=$(ardour_check_automation "${log}" "$(cat "${log%.log}.status")" \
        "$(ardour_fact "${logs}/build.log" BLOCK)" "$(ardour_fact "${logs}/build.log" RATE)")
    ardour_record "${format}" AutomationMovesTheSound "${problems}" "${log}"
    problems=$(ardour_check_sweep "${logs}")
    ardour_record "${format}" SmoothDelayLaneExportsClickFree "${problems}" \
        --note "energy above 2 kHz over the Delay sweep: Step '$(ardour_sweep_figure "${logs}" step)' dB, Smooth '$(ardour_sweep_figure "${logs}" smooth)' dB" \
        "${logs}/export-sweep-smooth.log" "${logs}/export-sweep-step.log"
    problems=$(ardour_check_reopen "${logs}/build.log" "${logs}/reopen.log" "${status}" "${reopen_status}")
    ardour_record "${format}" SettingsSurviveSaveAndReopen "${problems}" "${logs}/build.log" "${logs}/reopen.log"
}

check_ardour() {
    local format name
    local missing
    missing=$(for tool in ardour7-lua gdb; do command -v "${tool}" > /dev/null || printf '%s ' "${tool}"; done)
    if [ -n "${missing}" ]; then
        for format in VST3 LV2; do
            for name in "${ARDOUR_CASES[@]}"; do
                record "Ardour_${format}_${name}" "Ardour ${format}: missing ${missing}(scripts/common.sh installs them)"
            done
        done
        return
    fi
    ardour7-lua -V 2>/dev/null | head -n 1

    # The binaries' names in the two bundles (the LV2's starts with "lib"), one a line, as the
    # frames of a backtrace show them.
    ARDOUR_PLUGIN_LIBRARIES=$(find "${VST3_BUNDLE}" "${LV2_BUNDLE}" -name '*.so' -printf '%f\n' | sort -u)
    local setup=""
    ardour_write_inputs || setup="could not write the input files with ${WAV_TOOL}"
    if [ -z "${setup}" ] && ! ardour_prepare_home; then
        setup="could not prepare Ardour's home or scan the VST3 bundle: $(tail -n 3 "${WORK_DIR}/vst3-scan.log" 2>/dev/null)"
    fi
    if [ -n "${setup}" ]; then
        for format in VST3 LV2; do
            for name in "${ARDOUR_CASES[@]}"; do
                record "Ardour_${format}_${name}" "Ardour ${format}: ${setup}"
            done
        done
        return
    fi

    for format in VST3 LV2; do
        ardour_check_format "${format}"
        ardour_check_preset "${format}"
    done
}

# A factory preset from the preset menu of the plug-in's window, over Sync and Bypass switched on
# and Changes and Feel away from their defaults, none of which a preset sets.
ARDOUR_CASES+=(PresetMenuKeepsSyncAndBypass)
ARDOUR_PRESET="Slapback"
ARDOUR_PRESET_VALUES=(balance=0.5 delay=0.15 feedback=0.1 lfo=0.8 frequency=2 mix=0.4 presets=3 sync=1 bypass=1
                      changes=2 feel=1)
ARDOUR_PRESET_WAIT=60   # seconds a load may take before it counts as hung
ARDOUR_FACTORY_PRESETS="Big & Bouncy|Default|Hanging Left|Saucy Solo|Slapback|Wild & Wobbley"

# The process, PID itself or one it started, whose program is NAME: the background job is a
# subshell that runs ardour_env, and the tool is a process below it.
ardour_process_running() {
    local pid="$1" name="$2" child found
    if [ "$(cat "/proc/${pid}/comm" 2>/dev/null)" = "${name}" ]; then
        echo "${pid}"
        return
    fi
    for child in $(pgrep -P "${pid}"); do
        found=$(ardour_process_running "${child}" "${name}")
        if [ -n "${found}" ]; then
            echo "${found}"
            return
        fi
    done
}

# Runs presets.lua, ardour_preset_run LOG BACKTRACE ARGUMENTS..., and waits for it. A load that
# has not returned after ARDOUR_PRESET_WAIT seconds hangs: gdb writes every thread's backtrace
# to BACKTRACE and the process is ended; the status is then 124, as timeout's.
ardour_preset_run() {
    local log="$1" backtrace="$2" pid tool waited=0 loading_since=""
    shift 2
    ardour_env ardour7-lua "${ARDOUR_SCRIPTS}/presets.lua" "${ARDOUR_SCRIPTS}" "$@" > "${log}" 2>&1 &
    pid=$!
    while kill -0 "${pid}" 2>/dev/null; do
        sleep 1
        waited=$(( waited + 1 ))
        if grep -q '^RESULT LOADING' "${log}" && ! grep -q '^RESULT LOADED' "${log}"; then
            loading_since=${loading_since:-${waited}}
            if [ $(( waited - loading_since )) -ge "${ARDOUR_PRESET_WAIT}" ]; then
                tool=$(ardour_process_running "${pid}" luasession)
                gdb -batch -p "${tool:-${pid}}" -ex "thread apply all bt" > "${backtrace}" 2>&1
                kill -KILL "${tool:-${pid}}"
                wait "${pid}" 2>/dev/null
                return 124
            fi
        elif [ "${waited}" -ge 300 ]; then
            tool=$(ardour_process_running "${pid}" luasession)
            kill -KILL "${tool:-${pid}}"
            wait "${pid}" 2>/dev/null
            return 124
        fi
    done
    wait "${pid}"
}

# The frames of the backtrace's thread that shows FRAME, one a line as gdb numbers them.
ardour_thread_with() {
    awk -v f="$2" '/^Thread / { if (hit) exit; frames = "" }
                   /^#/ { frames = frames $0 "\n"; if (index($0, f)) hit = 1 }
                   END { if (hit) printf "%s", frames }' "$1"
}

# "#0 function <- #1 function <- ..." for the first COUNT frames of ardour_thread_with's output;
# a frame without a function's name shows its library.
ardour_frame_names() {
    head -n "$2" <<< "$1" | awk '{
        number = $1; rest = $0
        sub(/^#[0-9]+ +(0x[0-9a-f]+ in )?/, "", rest)
        library = "??"
        if (index(rest, " at ")) { library = rest; sub(/^.* at /, "", library); sub(/^.*\//, "", library) }
        name = rest; sub(/ at .*$/, "", name); sub(/ *\(.*$/, "", name)
        printf "%s%s %s", (NR > 1 ? " <- " : ""), number, (name != "" ? name : library)
    }'
}

# Ardour 7.3 takes a VST3 plug-in's process lock in VST3Plugin::load_preset and then hands the
# preset to the plug-in, whose controller may answer setComponentState with restartComponent
# (kParamValuesChanged), as the framework's VST3 wrapper does; VST3PI::restartComponent takes the
# same lock again on the same thread and waits for ever. Ardour 7.4 leaves the lock alone while a
# state loads (its change 3c57085, "VST3: fix deadlock when loading a preset in some plugins").
# Prints that thread's frames when BACKTRACE shows exactly this, and nothing otherwise.
ardour_own_preset_deadlock() {
    local backtrace="$1" thread
    thread=$(ardour_thread_with "${backtrace}" "VST3Plugin::load_preset")
    [ -n "${thread}" ] || return
    grep -q 'restartComponent' <<< "${thread}" && grep -q 'setComponentState' <<< "${thread}" || return
    # Above restartComponent only the wait for the lock: GLib's mutex, the C library's futex call.
    sed -n "1,/restartComponent/p" <<< "${thread}" | sed '$d' | grep -q -v -E 'syscall|futex|lll_lock|pthread_mutex_lock|g_mutex_lock|libglib-2\.0' && return
    ardour_frame_names "${thread}" "$(grep -n 'VST3Plugin::load_preset' <<< "${thread}" | head -n 1 | cut -d: -f1)"
}

ardour_check_preset() {
    local format="$1" case="Ardour_${format}_PresetMenuKeepsSyncAndBypass"
    local dir="${WORK_DIR}/preset-${format,,}" status problems="" entry id expected got
    local log="${dir}/presets.log" backtrace="${dir}/hang-backtrace.txt"
    mkdir -p "${dir}" "${ARDOUR_HOME}/.vst3/presets/Nolvane/Trevask Ping Pong"
    cp "$(dirname "${VST3_BUNDLE}")/presets/"*.vstpreset "${ARDOUR_HOME}/.vst3/presets/Nolvane/Trevask Ping Pong/"
    ardour_preset_run "${log}" "${backtrace}" "${format}" "${dir}/session" "${ARDOUR_PRESET}"
    status=$?

    local listed
    listed=$(ardour_fact "${log}" LISTED | sort | paste -s -d '|')
    if [ "${listed}" != "${ARDOUR_FACTORY_PRESETS}" ]; then
        record "${case}" "Ardour ${format}: the preset menu lists '${listed}' instead of '${ARDOUR_FACTORY_PRESETS}'; $(ardour_run_failure "${log}" "${status}")"
        return
    fi
    if [ "${status}" = 124 ] && [ -s "${backtrace}" ]; then
        local version frames
        version=$(ardour7-lua -V 2>/dev/null | sed -n 's/.*version \([0-9]*\.[0-9]*\).*/\1/p' | head -n 1)
        frames=$(ardour_own_preset_deadlock "${backtrace}")
        if [ -n "${frames}" ] && awk -v v="${version}" 'BEGIN { split(v, p, "."); exit !(p[1] < 7 || (p[1] == 7 && p[2] < 4)) }'; then
            skip "${case}" "Ardour ${format}: Ardour ${version} deadlocks on its own lock while loading the preset (fixed in Ardour 7.4); backtrace in ${backtrace}: ${frames}"
        else
            record "${case}" "Ardour ${format}: loading ${ARDOUR_PRESET} did not return within ${ARDOUR_PRESET_WAIT} s; every thread's backtrace in ${backtrace}: $(ardour_frame_names "$(ardour_thread_with "${backtrace}" "load_preset")" 12)"
        fi
        return
    fi
    if ! grep -q '^RESULT DONE' "${log}"; then
        record "${case}" "Ardour ${format}: $(ardour_run_failure "${log}" "${status}")"
        return
    fi

    [ "$(ardour_fact "${log}" LOADED | awk '{print $1}')" = 1 ] \
        || problems+="Ardour reports the preset not loaded ('$(ardour_fact "${log}" LOADED)'); "
    for entry in sync=1 bypass=1 changes=2 feel=1; do
        got=$(ardour_fact "${log}" BEFORE "${entry%%=*}")
        ardour_near "${got:-x}" "${entry#*=}" 1e-4 || problems+="${entry%%=*} read '${got}' before the preset, not ${entry#*=}; "
    done
    for entry in "${ARDOUR_PRESET_VALUES[@]}"; do
        id="${entry%%=*}"
        expected="${entry#*=}"
        got=$(ardour_fact "${log}" AFTER "${id}")
        ardour_near "${got:-x}" "${expected}" 1e-4 \
            || problems+="${id} reads '${got}' after loading ${ARDOUR_PRESET}, not ${expected}; "
    done
    # A VST3's "Bypass" is Ardour's own bypass: the plug-in entry must still show it bypassed.
    if [ "${format}" = VST3 ]; then
        got=$(ardour_fact "${log}" AFTER_ENABLED)
        [ "${got}" = 0 ] || problems+="Ardour shows the plug-in enabled ('${got}') after the preset, no longer bypassed; "
    fi
    record "${case}" "${problems:+Ardour ${format}: ${problems}}"
}
