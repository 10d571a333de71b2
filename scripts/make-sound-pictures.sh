#!/usr/bin/env bash
# Draws the README's pictures of the sound from the renderer's output, into docs/:
#   sound-click-default.png, sound-click-slapback.png, sound-click-hanging-left.png
#       the left and right outputs for one click that is equally loud on both sides, at the
#       defaults and at two factory presets: where each echo lands, how loud, on which side
#   sound-changes-step.png, sound-changes-smooth.png, sound-changes-tape.png
#       spectrograms of the click test in each choice of Changes: a 220 Hz sine through Mix 1,
#       Feedback 0.5, Balance 0.5 while the Delay moves from 0.2 s to 0.6 s over 2 s
#   sound-demo-before.png, sound-demo-after.png
#       spectrograms of the demo phrase that ./build.sh renders, as it goes in and as it comes
#       out at the defaults (build/demo/demo-phrase.wav and build/demo/demo-default.wav)
# Everything is made from scratch on each run (sox's repeatable mode, fixed inputs, no dates),
# so the same build gives the same files.
#   scripts/make-sound-pictures.sh [OUTPUT_DIR]    (default: docs/)
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "${ROOT_DIR}"

OUT_DIR="$(realpath -m "${1:-${ROOT_DIR}/docs}")"

install_packages "${BUILD_PACKAGES[@]}" sox gnuplot-nox
configure_build "${BUILD_DIR}"
cmake --build "${BUILD_DIR}" --parallel "$(jobs)" --target trevask-render trevask-demo-phrase trevask-wav

RENDER="${BUILD_DIR}/tools/trevask-render"
PHRASE="${BUILD_DIR}/tools/trevask-demo-phrase"
WAV_TOOL="${BUILD_DIR}/tools/trevask-wav"
WORK="$(mktemp -d)"
trap 'rm -rf "${WORK}"' EXIT
mkdir -p "${OUT_DIR}"

export LC_ALL=C
FONT="DejaVu Sans,11"
RATE=48000
CLICK_LEVEL=0.25   # -12 dBFS: the output of a full-scale click would go past full scale, which sox clips on reading
FLOOR_DB=-60       # bottom of the click pictures; echoes quieter than this are not drawn
LABEL_DB=-45       # echoes at least this loud get a label

# sox reads 32-bit float into integers and clips there; a picture of clipped audio would lie.
check_not_clipped() {
    if sox "$1" -n stat 2>&1 | grep -q 'clipped'; then
        echo "make-sound-pictures: $1 goes past full scale; lower CLICK_LEVEL" >&2
        exit 1
    fi
}

# The knob values of a factory preset, as "balance=… delay=… feedback=… lfo=… frequency=… mix=…",
# read from source/parameters/FactoryPresets.h. The plug-in's window applies a preset by moving its knobs,
# and no knob goes below 0.1, so a value below that is raised to 0.1 as the window does.
preset_settings() {
    local name="$1" line
    line="$(grep -E "^[[:space:]]*\{ *[0-9]+, *\"${name}\"," source/parameters/FactoryPresets.h)" || { echo "no factory preset ${name}" >&2; exit 1; }
    printf '%s\n' "${line}" | sed -e 's/.*"[^"]*",//' -e 's/[f{}[:space:]]//g' | awk -F, '{
        split("balance delay feedback lfo frequency mix", id, " ")
        for (i = 1; i <= 6; ++i) printf "%s%s=%g", (i > 1 ? " " : ""), id[i], ($i < 0.1 ? 0.1 : $i)
    }'
}

# One click, CLICK_LEVEL on both channels in the first sample, as 32-bit float.
# sox's text format: a time column, then one column per channel.
printf '; Sample Rate %d\n; Channels 2\n0 %s %s\n' "${RATE}" "${CLICK_LEVEL}" "${CLICK_LEVEL}" \
    | sox -R -t dat -r "${RATE}" -c 2 - -e floating-point -b 32 "${WORK}/click.wav"

# click_picture SLUG TITLE TAIL_SECONDS SETTINGS...
click_picture() {
    local slug="$1" title="$2" tail="$3"
    shift 3
    local arguments=() setting
    for setting in "$@"; do
        arguments+=(--set "${setting}")
    done

    local rendered="${WORK}/click-${slug}.wav"
    "${RENDER}" "${WORK}/click.wav" "${rendered}" --tail "${tail}" "${arguments[@]}" >/dev/null
    check_not_clipped "${rendered}"

    # Peak of each millisecond, in dB against the click (0 dB = as loud as the click went in).
    sox -R -V1 "${rendered}" -t dat - | awk -v click="${CLICK_LEVEL}" -v floor="${FLOOR_DB}" '
        /^;/ { next }
        {
            bin = int ($1 * 1000 + 1e-6)
            for (c = 1; c <= 2; ++c) { v = $(c + 1); if (v < 0) v = -v; if (v > peak[c, bin]) peak[c, bin] = v }
            if (bin > last) last = bin
        }
        END {
            for (b = 0; b <= last; ++b) {
                line = sprintf ("%.4f", b / 1000)
                for (c = 1; c <= 2; ++c) {
                    db = peak[c, b] > 0 ? 20 * log (peak[c, b] / click) / log (10) : floor
                    line = line sprintf (" %.2f", db < floor ? floor : db)
                }
                print line
            }
        }' > "${WORK}/${slug}.peaks"

    # An echo: a millisecond at least LABEL_DB loud and the loudest within 40 ms either side.
    # Labels go to a gnuplot file, one "set label" per echo, in the panel of its side.
    awk -v threshold="${LABEL_DB}" '
        { t[NR] = $1; v[1, NR] = $2; v[2, NR] = $3; n = NR }
        END {
            for (c = 1; c <= 2; ++c) {
                found = 0
                for (i = 1; i <= n; ++i) {
                    if (v[c, i] < threshold) continue
                    best = 1
                    for (j = i - 40; j <= i + 40; ++j)
                        if (j >= 1 && j <= n && (v[c, j] > v[c, i] || (v[c, j] == v[c, i] && j < i))) { best = 0; break }
                    if (!best) continue
                    printf "echo%d_%d = \"%.2f %.1f\"\n", c, ++found, t[i], v[c, i]
                }
                printf "echoes%d = %d\n", c, found
            }
        }' "${WORK}/${slug}.peaks" > "${WORK}/${slug}.echoes"

    gnuplot <<GNUPLOT
set terminal pngcairo size 900,520 font "${FONT}" noenhanced
set output "${OUT_DIR}/sound-click-${slug}.png"
load "${WORK}/${slug}.echoes"
set multiplot layout 2,1 title "${title}\nOne click, equally loud on both sides, goes in at 0 s. 0 dB = as loud as the click went in." font "DejaVu Sans,12"
set xrange [-0.02:${tail}]
set yrange [${FLOOR_DB}:25]
set ytics 20
set mytics 2
set grid ytics xtics lc rgb "#d0d0d0"
set key off
set lmargin 10
set rmargin 3

do for [side=1:2] {
    unset label
    count = side == 1 ? echoes1 : echoes2
    do for [k=1:count] {
        entry = value(sprintf("echo%d_%d", side, k))
        t = real(word(entry, 1))
        db = real(word(entry, 2))
        set label k sprintf("%.2f s\n%+.0f dB", t, db) at t, db left offset 0.6,0.9 font "DejaVu Sans,9" tc rgb "#202020"
    }
    if (count == 0 || real(word(value(sprintf("echo%d_1", side)), 1)) > 0.005) {
        set label 100 "no sound at 0 s: this side's input is not used" at graph 0.02, graph 0.88 left font "DejaVu Sans,10" tc rgb "#b00000"
    }
    set ylabel (side == 1 ? "Left out (dB)" : "Right out (dB)")
    if (side == 2) { set xlabel "Time after the click (s)" } else { unset xlabel }
    colour = side == 1 ? "#1f5fa8" : "#c0392b"
    # Each millisecond's peak as a bar standing on the floor.
    plot "${WORK}/${slug}.peaks" using 1:(${FLOOR_DB}):(0):(column(side + 1) - (${FLOOR_DB})) with vectors nohead lw 2.5 lc rgb colour
}
unset multiplot
GNUPLOT
    echo "${OUT_DIR}/sound-click-${slug}.png"
}

# "balance 0.5, delay 0.15 s, feedback 0.1, mix 0.4" from a preset's settings, for a title.
describe() {
    printf '%s\n' "$@" | awk -F= '
        $1 == "balance" || $1 == "feedback" || $1 == "mix" { parts[$1] = $1 " " $2 }
        $1 == "delay" { parts[$1] = $1 " " $2 " s" }
        END { printf "%s, %s, %s, %s", parts["balance"], parts["delay"], parts["feedback"], parts["mix"] }'
}

DEFAULT="balance=1 delay=0.4 feedback=0.7 lfo=0.8 frequency=2 mix=0.5"
[ "$(preset_settings "Default")" = "${DEFAULT}" ] || { echo "the Default preset is not the parameters' defaults" >&2; exit 1; }

# slug, preset name, seconds drawn after the click
while read -r slug tail name; do
    read -r -a settings <<< "$(preset_settings "${name}")"
    if [ "${name}" = "Default" ]; then
        title="Defaults ($(describe "${settings[@]}"))"
    else
        title="Factory preset ${name} ($(describe "${settings[@]}"))"
    fi
    click_picture "${slug}" "${title}" "${tail}" "${settings[@]}" </dev/null
done <<'PRESETS'
default 2 Default
slapback 0.6 Slapback
hanging-left 3 Hanging Left
PRESETS

# The demo phrase, in and out, as ./build.sh renders it; both pictures span the same seconds.
DEMO_SECONDS=4
"${PHRASE}" "${WORK}/demo-phrase.wav"
"${RENDER}" "${WORK}/demo-phrase.wav" "${WORK}/demo-default.wav" >/dev/null
check_not_clipped "${WORK}/demo-default.wav"

spectrogram() {
    local input="$1" output="$2" title="$3" sides="$4"
    # 0 to 1.5 kHz holds every note of the phrase and the tone stage's whole range (200 to 1,300 Hz).
    sox -R -V1 "${input}" -n pad 0 "${DEMO_SECONDS}" trim 0 "${DEMO_SECONDS}" rate 3k \
        spectrogram -x 800 -y 180 -z 60 -t "${title}" -c "${sides}" -o "${output}"
    echo "${output}"
}

spectrogram "${WORK}/demo-phrase.wav" "${OUT_DIR}/sound-demo-before.png" "Demo phrase going in (build/demo/demo-phrase.wav)" \
    "top: left input   bottom: right input"
spectrogram "${WORK}/demo-default.wav" "${OUT_DIR}/sound-demo-after.png" "Demo phrase coming out at the defaults (build/demo/demo-default.wav)" \
    "top: left output   bottom: right output"

# The click test in each choice of Changes: the WAV tool's 220 Hz sine at -6 dBFS, faded in over
# 50 ms so its own start adds nothing, while automation moves the Delay from 0.2 s to 0.6 s over
# 2 s in 256-sample blocks. Up to 8 kHz and 100 dB down, so a click shows as a line from top to
# bottom; the caption carries the test's figure, the energy above 2 kHz against the whole. The
# echoes of a sine at -6 dBFS under Feedback 0.5 add up past full scale where they meet in phase,
# and sox would clip them on reading: the pictures draw the output 6 dB down; the figure is a
# ratio, measured on the output as it is.
"${WAV_TOOL}" sine "${WORK}/sine.wav" 3
while read -r mode value; do
    "${RENDER}" "${WORK}/sine.wav" "${WORK}/changes-${mode}.wav" --block 256 --tail 0 --set changes="${value}" \
        --set mix=1 --set feedback=0.5 --set balance=0.5 --ramp delay=0.2:0.6:2 >/dev/null
    share="$("${WAV_TOOL}" highband "${WORK}/changes-${mode}.wav" 0 3)"
    "${WAV_TOOL}" scale "${WORK}/changes-${mode}.wav" "${WORK}/changes-${mode}-down.wav" 0.5
    check_not_clipped "${WORK}/changes-${mode}-down.wav"
    sox -R -V1 "${WORK}/changes-${mode}-down.wav" -n remix 1 rate 16k \
        spectrogram -x 800 -y 200 -z 100 -t "Changes: ${mode^}, Delay moved from 0.2 s to 0.6 s over 2 s (220 Hz sine, left output)" \
        -c "0 to 8 kHz, 100 dB range, drawn 6 dB down; above 2 kHz: ${share} dB of the whole" -o "${OUT_DIR}/sound-changes-${mode}.png"
    echo "${OUT_DIR}/sound-changes-${mode}.png"
done <<'MODES'
step 0
smooth 1
tape 2
MODES
