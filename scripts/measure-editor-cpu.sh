#!/usr/bin/env bash
# The CPU an open, animating editor costs its host: the process CPU time (user + system, every
# thread) of a host holding only the editor, under Xvfb, over the last 10 s of a 12 s run, as the
# host measures itself. Start-up (loading, the animation's decoding, the first paint) stays out: it
# varies from run to run by more than the animation costs. Host scales 1 and 2 are what a host
# reports through the editor's setScaleFactor.
#
# Then the same window as a DAW built on JUCE shows it: the built VST3 loaded through the
# framework's hosting classes, processing quiet audio, its editor open, the host scale passed on as
# the VST3 content scale. There the host's own window and the plug-in's wrapper cost something
# whether the window animates or not, so each round measures it animating and still (the
# animation switched off in the user's settings) one after the other, and the animation's share is
# the difference.
#
# Usage: scripts/measure-editor-cpu.sh [ROUNDS]   (default 3; the median of the rounds is printed)
#   VST3_EDITOR_BUILD_DIR  the build folder for the VST3 host and the VST3 it loads
#                          (default: build-editorhost; the hosting classes need their own build)
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "${ROOT_DIR}"

install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"   # Xvfb, and ImageMagick's import for the screenshots
ROUNDS="${1:-3}"
HOST="${BUILD_DIR}/bench/TrevaskEditorHost"
VST3_EDITOR_BUILD_DIR="${VST3_EDITOR_BUILD_DIR:-${ROOT_DIR}/build-editorhost}"

configure_build "${BUILD_DIR}" -DTREVASK_BUILD_BENCH=ON
cmake --build "${BUILD_DIR}" --parallel 2 --target TrevaskEditorHost >/dev/null

configure_build "${VST3_EDITOR_BUILD_DIR}" -DTREVASK_BUILD_HOST_COMPARISON=ON \
    -DTREVASK_BUILD_TESTS=OFF -DTREVASK_BUILD_TOOLS=OFF -DTREVASK_BUILD_HOST_TESTS=OFF >/dev/null
cmake --build "${VST3_EDITOR_BUILD_DIR}" --parallel 2 --target TrevaskVst3EditorHost TrevaskPingPong_VST3 >/dev/null

VST3_HOST="$(find "${VST3_EDITOR_BUILD_DIR}/bench" -type f -name TrevaskVst3EditorHost -perm -u+x | head -n 1)"
VST3="$(find "${VST3_EDITOR_BUILD_DIR}/TrevaskPingPong_artefacts" -maxdepth 3 -type d -name 'Trevask Ping Pong.vst3' | head -n 1)"

# The editor's own preferences stay out of the user's settings: one folder at their defaults (100 %,
# animating), one with the animation switched off as the window menu leaves it.
SETTINGS_DIR="$(mktemp -d)"
STILL_SETTINGS_DIR="$(mktemp -d)"
trap 'rm -rf "${SETTINGS_DIR}" "${STILL_SETTINGS_DIR}"' EXIT
export TREVASK_SETTINGS_DIR="${SETTINGS_DIR}"
cat > "${STILL_SETTINGS_DIR}/Trevask Ping Pong.settings" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="animation" val="0"/>
</PROPERTIES>
EOF

# The share of one core a measuring host (bench/host/EditorWindow.h) reports for a 12 s run at the
# host scale given. The command gets the run's length in seconds, then the scale.
share_of_core() {
    local scale="$1"
    shift
    xvfb-run -a -s "-screen 0 1600x1200x24" "$@" 12 "${scale}" 2>/dev/null |
        sed -n 's/^share of one core after the warm-up: \([-0-9.]*\) %$/\1/p' | awk '{ printf "%.1f\n", $1 }'
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

echo "| Host scale | Share of one core (median of ${ROUNDS}) |"
echo "|---|---|"
for scale in 1 2; do
    shares=()
    for round in $(seq "${ROUNDS}"); do
        shares+=("$(share_of_core "${scale}" "${HOST}")")
    done
    echo "| $((scale * 100)) % | $(printf '%s\n' "${shares[@]}" | median) % |"
done

echo
echo "The built VST3 in a host built on JUCE's hosting classes ($(basename "${VST3_HOST}"), ${VST3}):"
echo "Load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| Host scale | Round | Animating | Still | Animation's share |"
echo "|---|---|---|---|---|"
medians=()
for scale in 1 2; do
    animating=() still=() animation=()
    for round in $(seq "${ROUNDS}"); do
        animating+=("$(TREVASK_SETTINGS_DIR="${SETTINGS_DIR}" share_of_core "${scale}" "${VST3_HOST}" "${VST3}")")
        still+=("$(TREVASK_SETTINGS_DIR="${STILL_SETTINGS_DIR}" share_of_core "${scale}" "${VST3_HOST}" "${VST3}")")
        animation+=("$(awk -v a="${animating[-1]}" -v s="${still[-1]}" 'BEGIN { printf "%.1f\n", a - s }')")
        echo "| $((scale * 100)) % | ${round} | ${animating[-1]} % | ${still[-1]} % | ${animation[-1]} % |"
    done
    medians+=("| $((scale * 100)) % | median of ${ROUNDS} | $(printf '%s\n' "${animating[@]}" | median) % | $(printf '%s\n' "${still[@]}" | median) % | $(printf '%s\n' "${animation[@]}" | median) % |")
done
printf '%s\n' "${medians[@]}"
echo
echo "Load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
