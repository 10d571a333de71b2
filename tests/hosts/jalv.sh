# The LV2 bundle in Debian 12's jalv 1.6.6 (console jalv and jalv.gtk3, UIs through suil 0.10.18)
# on JACK 1.9.21 (jackd2's own server, dummy driver, 48 kHz, 512 frames), all headless:
#   Jalv_LoadsAndRuns           the console jalv loads the bundle, its four audio ports appear in
#                               JACK, and a click sent through it comes back dry and 0.4 s later
#   Jalv_OpensThePluginWindow   jalv.gtk3 embeds the plug-in's own X11 window (suil's x11-in-gtk3
#                               module) under Xvfb: a 640x480 window the plug-in made, inside
#                               jalv's, below jalv's menu bar (its Presets menu holds the factory
#                               presets), a screenshot of that window that is not blank, and the
#                               JACK client under the name it was given
#   Jalv_FollowsTransportTempo  sync on and delay 0.6 s (a crotchet), with jack_transport as the
#                               timebase master at 100 and then 140 BPM: the first echo lands
#                               60/BPM s after the click (0.600 s, then 0.4286 s)
#
# Each check runs in a JACK server of its own name that is always torn down, and LV2_PATH names
# only the build's LV2 folder, so no installed copy of the plug-in can answer instead. No JACK
# client may start a server of its own: when the checks' server is missing they fail, rather than
# run in whatever server a client started silently.

JALV_URI="https://www.nolvane.com/plugins/trevask-ping-pong"
JALV_CLIENT="trevask-jalv"
JALV_GTK_CLIENT="trevask-jalv-gtk"
JALV_PYTHON=/usr/bin/python3     # Debian's, which has the JACK module; not whatever is on PATH
# The echo times are counted inside one recording of the plug-in's output (see jalv_write_tap),
# so JACK's timing does not enter them; the plug-in itself rounds the delay to whole samples
# (under 21 us). 2 ms is far from every wrong answer (0.5 s: the 120 BPM of no tempo at all;
# 0.6 s: the delay knob unsynced; the next note values are tens of ms away) and below one
# 512-frame block (10.7 ms), so a block lost or doubled on the way fails the check.
JALV_TOLERANCE=0.002
JALV_PIDS=()

# A JACK client that sends a one-sample full-scale click into both inputs of the plug-in and
# records both outputs into a 32-bit float WAV, block by block, from the moment it is wired.
#   tap.py OUT.wav SECONDS CLICK_AT_S JACK_CLIENT
# Playing and recording in the one process callback keeps the click and the plug-in's answer
# in a single stream; jack_rec and ecasound buffer through a disk thread, which dropped or
# repeated a block now and then on a busy machine.
jalv_write_tap() {
    cat > "${WORK_DIR}/tap.py" <<'EOF'
import array, struct, sys, threading, jack

out_path, seconds, click_at, target = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
client = jack.Client("trevask-tap", no_start_server=True)
rate = client.samplerate
total = int(seconds * rate)
click_frame = int(click_at * rate)
plays = [client.outports.register(f"play_{c}") for c in (1, 2)]
recs = [client.inports.register(f"rec_{c}") for c in (1, 2)]
takes = [bytearray(total * 4) for _ in recs]
state = {"done": 0, "xruns": 0}
armed = threading.Event()
finished = threading.Event()
one = struct.pack("<f", 1.0)

@client.set_xrun_callback
def xrun(delay):
    if armed.is_set() and not finished.is_set():
        state["xruns"] += 1

@client.set_process_callback
def process(frames):
    for port in plays:
        port.get_buffer()[:] = bytes(frames * 4)
    if not armed.is_set() or finished.is_set():
        return
    # Blocks are laid end to end as they come, not at their frame times: the dummy driver's
    # frame clock jumps when the machine is late, while the plug-in still gets every block.
    offset = state["done"]
    if offset <= click_frame < offset + frames:
        at = (click_frame - offset) * 4
        for port in plays:
            port.get_buffer()[at:at + 4] = one
    count = min(frames, total - offset)
    for port, take in zip(recs, takes):
        take[offset * 4:(offset + count) * 4] = bytes(port.get_buffer())[:count * 4]
    state["done"] = offset + count
    if state["done"] >= total:
        finished.set()

with client:
    for c in (1, 2):
        client.connect(plays[c - 1], f"{target}:audio_in_{c}")
        client.connect(f"{target}:audio_out_{c}", recs[c - 1])
    armed.set()
    if not finished.wait(seconds + 10):
        sys.exit(f"JACK stopped calling before {seconds} s were recorded")

frames = array.array("f", bytes(total * 8))
for c, take in enumerate(takes):
    frames[c::2] = array.array("f", take)
data = frames.tobytes()
with open(out_path, "wb") as f:
    f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE")
    f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 3, 2, rate, rate * 8, 8, 32))
    f.write(b"data" + struct.pack("<I", len(data)) + data)
print(f"{state['xruns']} xruns reported while recording")
EOF
}

# Starts a JACK server under a name nobody else uses; the caller exports JACK_DEFAULT_SERVER.
jalv_start_jack() {
    jackd -n "${JACK_DEFAULT_SERVER}" --no-realtime -d dummy -r 48000 -p 512 \
        > "${WORK_DIR}/jackd.txt" 2>&1 &
    JALV_JACKD_PID=$!
    timeout 15 jack_wait -w -t 10 > /dev/null 2>&1
}

# Drops a process that has ended from the ones teardown stops, so its id, which the system may
# give to another process, is never signalled.
jalv_forget() {
    local kept=() pid
    for pid in "${JALV_PIDS[@]}"; do
        [ "${pid}" = "$1" ] || kept+=("${pid}")
    done
    JALV_PIDS=("${kept[@]}")
}

# Stops, newest first, what the checks started and is still running, then the JACK server; safe
# to call twice.
jalv_teardown() {
    local i pid
    for (( i = ${#JALV_PIDS[@]} - 1; i >= 0; i-- )); do
        pid="${JALV_PIDS[${i}]}"
        kill -TERM "${pid}" 2>/dev/null && wait "${pid}" 2>/dev/null
    done
    JALV_PIDS=()
    if [ -n "${JALV_JACKD_PID:-}" ]; then
        kill -TERM "${JALV_JACKD_PID}" 2>/dev/null && wait "${JALV_JACKD_PID}" 2>/dev/null
        JALV_JACKD_PID=""
    fi
}

# Starts the console jalv with the given options, its commands coming from a FIFO held open on
# JALV_CONSOLE_FD (jalv quits at the end of its input), and waits for its ports.
jalv_start_console() {
    local log="$1"
    shift
    rm -f "${WORK_DIR}/console"
    mkfifo "${WORK_DIR}/console"
    exec {JALV_CONSOLE_FD}<>"${WORK_DIR}/console"
    # jalv must not hold the FIFO open for writing itself, or it never sees the end of it.
    timeout 120 jalv -x -n "${JALV_CLIENT}" "$@" "${JALV_URI}" \
        < "${WORK_DIR}/console" > "${log}" 2>&1 {JALV_CONSOLE_FD}>&- &
    JALV_CONSOLE_PID=$!
    JALV_PIDS+=("${JALV_CONSOLE_PID}")
    local tries
    for (( tries = 0; tries < 100; tries++ )); do
        [ "$(jalv_audio_ports | wc -l)" -eq 4 ] && return 0
        kill -0 "${JALV_CONSOLE_PID}" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# Ends the console jalv as a user does, by closing its input, or with SIGTERM if it does not
# go within ten seconds.
jalv_stop_console() {
    exec {JALV_CONSOLE_FD}>&-
    local tries
    for (( tries = 0; tries < 100; tries++ )); do
        kill -0 "${JALV_CONSOLE_PID}" 2>/dev/null || break
        sleep 0.1
    done
    kill -TERM "${JALV_CONSOLE_PID}" 2>/dev/null
    wait "${JALV_CONSOLE_PID}"
    local status=$?
    jalv_forget "${JALV_CONSOLE_PID}"
    return "${status}"
}

# The client's ports that JACK lists as audio, one a line.
jalv_audio_ports() {
    jack_lsp -t 2>/dev/null | awk -v prefix="${JALV_CLIENT}:" '
        /^[^\t]/ { port = $0; next }
        /audio$/ && index(port, prefix) == 1 { print port }' | sort
}

# Records a take and prints the right output's onset times; the right side carries the dry click
# and its echoes at the default balance (1: only the right input is heard).
#   jalv_take NAME SECONDS CLICK_AT
# A take during which JACK reported an xrun may have lost a cycle of the tap's and not of the
# plug-in's (seen on a loaded machine: an echo one block late), so it is taken again, up to three
# times; the last take counts whatever happened, and its xruns are in its log.
jalv_take() {
    local wav="${WORK_DIR}/$1.wav" log="${WORK_DIR}/$1.txt" attempt
    for attempt in 1 2 3; do
        timeout 60 "${JALV_PYTHON}" "${WORK_DIR}/tap.py" "${wav}" "$2" "$3" "${JALV_CLIENT}" \
            > "${log}" 2>&1 || return 1
        grep -q '^0 xruns' "${log}" && break
        [ "${attempt}" = 3 ] || mv "${log}" "${log%.txt}-xruns-${attempt}.txt"
    done
    "${WAV_TOOL}" onsets "${wav}" 1 0.25
}

# Checks a take's first two onsets: the dry click soon after it was sent (the wiring through the
# tap and back costs one block), then its first echo EXPECTED seconds after it. Prints what
# differed, or nothing.
#   jalv_echo_differs WHAT CLICK_AT EXPECTED ONSETS...
jalv_echo_differs() {
    local what="$1" click="$2" expected="$3"
    shift 3
    if [ "$#" -lt 2 ]; then
        echo "${what}: the right output has $# onset(s) above 0.25 (${*:-none}), not the click and its echo"
        return
    fi
    awk -v what="${what}" -v click="$click" -v want="$expected" -v dry="$1" -v echo_="$2" \
        -v tol="${JALV_TOLERANCE}" 'BEGIN {
            if (dry < click || dry > click + 0.05) {
                printf "%s: the dry click came out at %.6f s, sent at %.3f s\n", what, dry, click
            } else if (echo_ - dry < want - tol || echo_ - dry > want + tol) {
                printf "%s: first echo %.6f s after the click, expected %.6f s (within %.3f s)\n",
                    what, echo_ - dry, want, tol
            }
        }'
}

jalv_loads_and_runs() {
    local name=Jalv_LoadsAndRuns log="${WORK_DIR}/console-defaults.txt"
    if ! jalv_start_console "${log}"; then
        record "${name}" "LV2 in jalv: its audio ports did not appear in JACK ($(jalv_audio_ports | tr '\n' ' ')); jalv said: $(tail -n 5 "${log}")"
        jalv_stop_console
        return
    fi
    local text onsets=() failure
    if ! text=$(jalv_take defaults 3 0.5); then
        failure="LV2 in jalv: could not record it: $(tail -n 3 "${WORK_DIR}/defaults.txt")"
    else
        read -r -a onsets <<< "${text//$'\n'/ }"
        failure=$(jalv_echo_differs "LV2 in jalv at the defaults" 0.5 0.4 "${onsets[@]}")
    fi
    echo "    jalv at the defaults: right-side onsets ${onsets[*]} ($(cat "${WORK_DIR}/defaults.txt"))" >&2
    if ! kill -0 "${JALV_CONSOLE_PID}" 2>/dev/null; then
        failure="${failure:+${failure}; }LV2 in jalv: jalv stopped while running: $(tail -n 5 "${log}")"
    fi
    jalv_stop_console
    if grep -qiE 'error|fail|assert' "${log}"; then
        failure="${failure:+${failure}; }LV2 in jalv: jalv reported: $(grep -iE 'error|fail|assert' "${log}" | head -n 3)"
    fi
    record "${name}" "${failure}"
}

# Prints where the plug-in's own window lies: the window that another X client than jalv (the
# plug-in's own connection) made inside jalv's "Trevask Ping Pong" window, as its size and place on
# the screen (WxH+X+Y), then how far below the top of jalv's window it starts. X gives each client
# its own range of window ids (2^21 of them), so the id tells who made a window.
#   jalv_plugin_window TREE        TREE: the output of xwininfo -root -tree
jalv_plugin_window() {
    local line top_depth=-1 top_client=-1 top_y=0 depth id size x y
    while IFS= read -r line; do
        [[ "${line}" =~ ^(\ *)(0x[0-9a-f]+)\ .*\ ([0-9]+x[0-9]+)\+-?[0-9]+\+-?[0-9]+\ +\+(-?[0-9]+)\+(-?[0-9]+)$ ]] || continue
        depth=${#BASH_REMATCH[1]} id=${BASH_REMATCH[2]} size=${BASH_REMATCH[3]} x=${BASH_REMATCH[4]} y=${BASH_REMATCH[5]}
        if [[ "${line}" == *'"Trevask Ping Pong": ("jalv.gtk3"'* ]]; then
            top_depth=${depth} top_client=$(( id >> 21 )) top_y=${y}
        elif (( top_depth >= 0 && depth <= top_depth )); then
            top_depth=-1
        elif (( top_depth >= 0 && (id >> 21) != top_client )); then
            echo "${size}+${x}+${y} $(( y - top_y ))"
            return 0
        fi
    done < "$1"
    return 1
}

# Shows jalv.gtk3 under Xvfb, waits for the plug-in's window and a painted window, and leaves the
# window tree, a screenshot of the plug-in's window, its colour count and JACK's ports in WORK_DIR.
jalv_show_window() {
    local shot="$1"
    # shellcheck disable=SC2016
    timeout 90 xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "$(declare -f jalv_plugin_window)"'
        work="$1" uri="$2" shot="$3" client="$4"
        timeout 60 jalv.gtk3 -x --jack-name "${client}" "${uri}" > "${work}/gtk.txt" 2>&1 &
        gtk=$!
        for (( i = 0; i < 100; i++ )); do
            xwininfo -root -tree > "${work}/tree.txt" 2>&1
            geometry=$(jalv_plugin_window "${work}/tree.txt") && break
            kill -0 "${gtk}" 2>/dev/null || break
            sleep 0.2
        done
        # The first paint follows the mapping; a window that stays blank fails the check. Only
        # the window of the plug-in counts: the menu and frame of jalv have colours of their own.
        for (( i = 0; i < 20 && ${#geometry} > 0; i++ )); do
            import -window root -crop "${geometry%% *}" +repage "${shot}" 2>> "${work}/gtk.txt"
            colours=$(identify -format %k "${shot}" 2>/dev/null)
            [ "${colours:-0}" -gt 16 ] && break
            sleep 0.5
        done
        xwininfo -root -tree > "${work}/tree.txt" 2>&1
        jack_lsp > "${work}/ports.txt" 2>&1
        echo "${colours:-0}" > "${work}/colours.txt"
        kill -TERM "${gtk}" 2>/dev/null
        wait "${gtk}"
    ' bash "${WORK_DIR}" "${JALV_URI}" "${shot}" "${JALV_GTK_CLIENT}" > "${WORK_DIR}/xvfb.txt" 2>&1
}

jalv_opens_the_plugin_window() {
    local name=Jalv_OpensThePluginWindow shot="${RESULTS_DIR}/jalv-window.png"
    rm -f "${shot}"
    jalv_show_window "${shot}"
    local geometry size below colours
    geometry=$(jalv_plugin_window "${WORK_DIR}/tree.txt")
    read -r size below <<< "${geometry}"
    size=${size%%+*}
    colours=$(cat "${WORK_DIR}/colours.txt" 2>/dev/null)
    echo "    jalv.gtk3: the plug-in's window ${geometry:-not found} (size+place, px below the top of jalv's), ${colours:-no} colours in it" >&2
    local failure=""
    if ! grep -q '"Trevask Ping Pong": ("jalv.gtk3"' "${WORK_DIR}/tree.txt" 2>/dev/null; then
        failure="LV2 in jalv.gtk3: no window titled Trevask Ping Pong appeared; jalv.gtk3 said: $(tail -n 5 "${WORK_DIR}/gtk.txt" 2>/dev/null) $(tail -n 3 "${WORK_DIR}/xvfb.txt")"
    elif [ "${size}" != 640x480 ]; then
        failure="LV2 in jalv.gtk3: the plug-in's own X11 window inside jalv's is ${size:-missing}, not 640x480 (does suil have its x11-in-gtk3 module? jalv.gtk3 said: $(grep -iE 'suil|ui|error' "${WORK_DIR}/gtk.txt" | head -n 3))"
    elif [ "${below:-0}" -le 0 ]; then
        failure="LV2 in jalv.gtk3: the plug-in's window starts at the top of jalv's, so jalv shows no menu bar (and no Presets menu)"
    elif [ ! -s "${shot}" ]; then
        failure="LV2 in jalv.gtk3: no screenshot was taken"
    elif [ "${colours:-0}" -le 16 ]; then
        failure="LV2 in jalv.gtk3: the plug-in's window shows ${colours:-0} colours, a blank window"
    fi
    # jalv.gtk3's name for its JACK client is the plug-in's unless it takes the one given.
    if ! grep -q "^${JALV_GTK_CLIENT}:" "${WORK_DIR}/ports.txt" 2>/dev/null; then
        failure="${failure:+${failure}; }LV2 in jalv.gtk3: no JACK client ${JALV_GTK_CLIENT} (ports: $(tr '\n' ' ' < "${WORK_DIR}/ports.txt" 2>/dev/null))"
    fi
    record "${name}" "${failure}"
}

# The parameters are patch:Parameter properties, not control ports, so the console's "set"
# cannot reach them; -c can, as a patch:Set message. jalv 1.6 passes such messages on only when
# it runs with a UI: -s turns that on, and the console, having no UI to show for an X11 one,
# stays a console. jalv sends the JACK transport's time:Position to every atom input in the
# block where the transport changes, tempo included.
jalv_follows_transport_tempo() {
    local name=Jalv_FollowsTransportTempo log="${WORK_DIR}/console-sync.txt"
    if ! jalv_start_console "${log}" -s -c trevask_ping_pong_sync=1 -c trevask_ping_pong_delay=0.6; then
        record "${name}" "LV2 in jalv: its audio ports did not appear in JACK; jalv said: $(tail -n 5 "${log}")"
        jalv_stop_console
        return
    fi
    rm -f "${WORK_DIR}/transport"
    mkfifo "${WORK_DIR}/transport"
    local transport_fd
    exec {transport_fd}<>"${WORK_DIR}/transport"
    timeout 120 jack_transport < "${WORK_DIR}/transport" > "${WORK_DIR}/transport.txt" 2>&1 \
        {transport_fd}>&- {JALV_CONSOLE_FD}>&- &
    local transport_pid=$!
    JALV_PIDS+=("${transport_pid}")
    printf 'master\nplay\n' >&"${transport_fd}"

    local failures=() bpm expected text onsets failure
    for bpm in 100 140; do
        expected=$(awk -v bpm="${bpm}" 'BEGIN { printf "%.6f", 60 / bpm }')
        printf 'tempo %s\n' "${bpm}" >&"${transport_fd}"
        if ! text=$(jalv_take "sync-${bpm}bpm" 2 0.3); then
            failures+=("LV2 in jalv at ${bpm} BPM: could not record it: $(tail -n 3 "${WORK_DIR}/sync-${bpm}bpm.txt")")
            continue
        fi
        onsets=()
        read -r -a onsets <<< "${text//$'\n'/ }"
        echo "    jalv, sync on, ${bpm} BPM: right-side onsets ${onsets[*]} (echo expected ${expected} s after the click; $(cat "${WORK_DIR}/sync-${bpm}bpm.txt"))" >&2
        failure=$(jalv_echo_differs "LV2 in jalv, sync on, delay 0.6 s, JACK transport at ${bpm} BPM" 0.3 "${expected}" "${onsets[@]}")
        [ -z "${failure}" ] || failures+=("${failure}")
    done

    printf 'quit\n' >&"${transport_fd}"
    exec {transport_fd}>&-
    wait "${transport_pid}"
    jalv_forget "${transport_pid}"
    jalv_stop_console
    if ! grep -q 'trevask_ping_pong_sync = 1' "${log}"; then
        failures+=("LV2 in jalv: jalv did not take -c trevask_ping_pong_sync=1: $(head -n 12 "${log}" | tr '\n' ' ')")
    fi
    record "${name}" "$(printf '%s; ' "${failures[@]}" | sed 's/; $//')"
}

check_jalv() {
    local -x JACK_DEFAULT_SERVER="trevask-jalv-$$-${RANDOM}"
    local -x LV2_PATH
    LV2_PATH="$(dirname "${LV2_BUNDLE}")"
    local -x TREVASK_SETTINGS_DIR="${WORK_DIR}/settings"
    local -x NO_AT_BRIDGE=1
    local -x JACK_NO_START_SERVER=1
    local check
    local checks=(Jalv_LoadsAndRuns Jalv_OpensThePluginWindow Jalv_FollowsTransportTempo)
    local missing
    missing=$(for tool in jalv jalv.gtk3 jackd jack_lsp jack_transport xvfb-run xwininfo import; do
        command -v "${tool}" > /dev/null || printf '%s ' "${tool}"; done)
    "${JALV_PYTHON}" -c 'import jack' 2> /dev/null || missing+="python3-jack-client"
    if [ -n "${missing}" ]; then
        for check in "${checks[@]}"; do
            record "${check}" "LV2 in jalv: missing ${missing}(scripts/common.sh installs them)"
        done
        return
    fi

    jalv_write_tap
    trap jalv_teardown EXIT INT TERM
    if ! jalv_start_jack; then
        for check in "${checks[@]}"; do
            record "${check}" "LV2 in jalv: the JACK server (dummy driver) did not start: $(tail -n 3 "${WORK_DIR}/jackd.txt")"
        done
    else
        echo "    jalv $(dpkg-query -W -f='${Version}' jalv), jackd2 $(dpkg-query -W -f='${Version}' jackd2), suil $(dpkg-query -W -f='${Version}' libsuil-0-0), server ${JACK_DEFAULT_SERVER}" >&2
        jalv_loads_and_runs
        jalv_opens_the_plugin_window
        jalv_follows_transport_tempo
    fi
    jalv_teardown
    trap - EXIT INT TERM
}
