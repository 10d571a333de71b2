#!/usr/bin/env bash
# The CPU an open, animating editor costs its host, measured from outside the way a host's user
# would see it: the process CPU time (user + system) of a host holding only the editor, under Xvfb,
# for a 12 s run minus a 2 s run, so start-up (the animation's decoding, the window) cancels out.
# Host scales 1 and 2 are what a host reports through the editor's setScaleFactor.
#
# Usage: scripts/measure-editor-cpu.sh [ROUNDS]   (default 3; the median of the rounds is printed)
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "${ROOT_DIR}"

install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"   # Xvfb, and ImageMagick's import for the screenshots
ROUNDS="${1:-3}"
HOST="${BUILD_DIR}/bench/TrevaskEditorHost"

configure_build "${BUILD_DIR}" -DTREVASK_BUILD_BENCH=ON
cmake --build "${BUILD_DIR}" --parallel 2 --target TrevaskEditorHost >/dev/null

# The editor's own preferences stay out of the user's settings (and at their defaults: 100 %, animating).
SETTINGS_DIR="$(mktemp -d)"
trap 'rm -rf "${SETTINGS_DIR}"' EXIT
export TREVASK_SETTINGS_DIR="${SETTINGS_DIR}"

# CPU seconds (user + system) of one run of the host, read from bash's accounting of its children.
cpu_seconds() {
    local seconds="$1" scale="$2"
    xvfb-run -a -s "-screen 0 1600x1200x24" bash -c '"$0" "$1" "$2" >/dev/null 2>&1; times' "${HOST}" "${seconds}" "${scale}" |
        tail -n 1 | awk '{ split($1, u, /[ms]/); split($2, s, /[ms]/); printf "%.3f\n", u[1] * 60 + u[2] + s[1] * 60 + s[2] }'
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

echo "| Host scale | Share of one core (median of ${ROUNDS}) |"
echo "|---|---|"
for scale in 1 2; do
    shares=()
    for round in $(seq "${ROUNDS}"); do
        long=$(cpu_seconds 12 "${scale}")
        short=$(cpu_seconds 2 "${scale}")
        shares+=("$(awk -v l="${long}" -v s="${short}" 'BEGIN { printf "%.1f", (l - s) / 10 * 100 }')")
    done
    echo "| $((scale * 100)) % | $(printf '%s\n' "${shares[@]}" | median) % |"
done
