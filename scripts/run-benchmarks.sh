#!/usr/bin/env bash
# Builds the benchmark harness and writes its figures, with the command and the commit, to
# docs/BENCHMARKS.md. Absolute times depend on the machine and its load; the ratios to the bare
# delay line measured in the same run are what to compare.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "${ROOT_DIR}"

install_packages "${BUILD_PACKAGES[@]}"
configure_build "${BUILD_DIR}" -DTREVASK_BUILD_BENCH=ON
cmake --build "${BUILD_DIR}" --parallel "$(jobs)" --target TrevaskBench TrevaskEngineBench TrevaskEditorBench

REPEAT=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_min_time=0.2)
# The engine links no framework and needs no display; the processor's harness starts the
# framework's GUI side and the editor's tick paints a window, so those two run under a virtual display.
ENGINE_COMMAND=(build/bench/TrevaskEngineBench "${REPEAT[@]}")
COMMAND=(xvfb-run -a build/bench/TrevaskBench "${REPEAT[@]}")
EDITOR_COMMAND=(xvfb-run -a build/bench/TrevaskEditorBench "${REPEAT[@]}")
ENGINE_TABLE="$("${ENGINE_COMMAND[@]}" 2>/dev/null | sed -n '/^| Engine/,$p')"
OUTPUT="$("${COMMAND[@]}" 2>/dev/null)"
TABLE="$(printf '%s\n' "${OUTPUT}" | sed -n '/^| Case/,$p')"
PER_BLOCK="$(printf '%s\n' "${OUTPUT}" | grep '^PerBlockWork_median' | head -n 1 || true)"
EDITOR_OUTPUT="$("${EDITOR_COMMAND[@]}" 2>/dev/null)"
EDITOR_TICK="$(printf '%s\n' "${EDITOR_OUTPUT}" | grep 'EditorTimerTick_median' | head -n 1 || true)"
ANIMATION_TICKS="$(printf '%s\n' "${EDITOR_OUTPUT}" | grep '^AnimationTickRepaintingOnlyTheChange/.*_median' || true)"

# A measured comparison kept from the file being replaced: it was made with two builds, not this script.
BEFORE_AND_AFTER="$(awk '/^## /{keep = /^## Before and after the engine became/} keep' docs/BENCHMARKS.md 2>/dev/null || true)"

# The open window's figures come from scripts/measure-editor-cpu.sh, which runs for minutes under
# Xvfb; they are kept as they are when this file is rewritten.
OPEN_WINDOW_SECTION="$(awk '/^## /{keep = /^## The open window/} keep' docs/BENCHMARKS.md 2>/dev/null || true)"

# So are the engine's profile (perf, by hand) and the comparison with another delay in a host
# (scripts/compare-with-calf.sh, which loads both bundles).
PROFILE_SECTION="$(awk '/^## /{keep = /^## Where the engine.s time goes/} keep' docs/BENCHMARKS.md 2>/dev/null || true)"
HOSTED_SECTION="$(awk '/^## /{keep = /^## Against another delay/} keep' docs/BENCHMARKS.md 2>/dev/null || true)"

# The dated rounds of work measured by hand (interleaved builds, the tail, callgrind).
ROUNDS_SECTION="$(awk '/^## /{keep = /^## 20[0-9][0-9]-[0-9][0-9]-[0-9][0-9], round/} keep' docs/BENCHMARKS.md 2>/dev/null || true)"

{
    echo "# Benchmarks"
    echo
    echo "CPU time of \`processBlock\` per stereo frame (mono: per frame), median of 5 repetitions, and"
    echo "the ratio to a bare stereo delay line (linear interpolation and feedback) measured in the same"
    echo "run. Each iteration copies a fresh block of quiet noise into the buffer first, for every case alike."
    echo
    echo "\`Recipe\` is the straightforward per-sample recipe the engine is tested against (\`tests/support/ReferencePingPong.h\`,"
    echo "default settings): the full path before it was made fast. How the engine got from there (Default at"
    echo "48 kHz, 256-sample blocks, same machine): about 80 ns per frame with the library's tan, cos and sinf"
    echo "per sample; 48 ns with polynomial sine, cosine and tangent; about 20 ns once runs of 64 samples go"
    echo "pass by pass, so the filter design runs as vector code (AVX2 where the processor has it, chosen at"
    echo "load time, with the same results); about 13 ns once one run's filtering is interleaved with the next"
    echo "run's reading; about 14.5 ns with the LFO's sine made sinf's bit for bit, which keeps sustained"
    echo "echoes equal to the recipe; about 11 ns once the filters and the follower step in vector lanes with"
    echo "masks instead of branches and the whole run path has an AVX2 build; about 10 ns once the"
    echo "bandwidth's tangent lost its division, the LFO's sines got a loop of their own and each select became"
    echo "one blend in the AVX2 build (see \"Where the engine's time goes\"). The goal is at most 12 ns per"
    echo "frame on continuous full-scale noise. Delays shorter than two runs (130 samples) take the"
    echo "sample-by-sample path, which gives the same output."
    echo
    echo "- Commands: \`${ENGINE_COMMAND[*]}\`, \`${COMMAND[*]}\` and \`${EDITOR_COMMAND[*]}\`"
    echo "  (or \`scripts/run-benchmarks.sh\`, which writes this file)"
    echo "- Commit: \`$(git rev-parse --short HEAD)\`$(git diff --quiet HEAD -- source bench || echo ' with uncommitted changes')"
    echo "- Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), load average $(cut -d' ' -f1-3 /proc/loadavg)"
    echo "- Date: $(date -u '+%Y-%m-%d %H:%M UTC')"
    echo
    echo "## The editor"
    echo
    echo "One tick of the 20 ms timer with a paint of the whole 640 × 480 window into an image (what a full"
    echo "repaint costs; an open window repaints only where the animation changed), median time and the"
    echo "share of one core at 50 ticks per second:"
    echo
    echo "    ${EDITOR_TICK}"
    echo
    echo "The animation's part of a tick as an open window repaints it, at 100 % and 200 % (the argument):"
    echo "only the parts the animation names, each cleared first as the framework clears the window's"
    echo "image, then one paint clipped to them; the window's timers and its copy to the screen are not in"
    echo "it (the next section measures those with it):"
    echo
    printf '%s\n' "${ANIMATION_TICKS}" | sed 's/^/    /'
    echo
    if [ -n "${OPEN_WINDOW_SECTION}" ]; then
        printf '%s\n' "${OPEN_WINDOW_SECTION}"
    fi
    echo
    echo "## The engine alone"
    echo
    echo "\`PingPongEngine::process\` at the defaults on consecutive blocks of ten seconds of white noise"
    echo "(uniform, at -20 dBFS and at full scale), after two seconds that fill the lines, next to one quiet"
    echo "block repeated as the processor's harness feeds it and silence once the echoes of noise have died"
    echo "away, each with the bare line on the same input:"
    echo
    printf '%s\n' "${ENGINE_TABLE}"
    echo
    [ -z "${PROFILE_SECTION}" ] || printf '%s\n\n' "${PROFILE_SECTION}"
    [ -z "${HOSTED_SECTION}" ] || printf '%s\n\n' "${HOSTED_SECTION}"
    [ -z "${ROUNDS_SECTION}" ] || printf '%s\n\n' "${ROUNDS_SECTION}"
    [ -z "${BEFORE_AND_AFTER}" ] || printf '%s\n\n' "${BEFORE_AND_AFTER}"
    echo "## processBlock"
    echo
    printf '%s\n' "${TABLE}"
    echo
    echo "What a block costs besides its samples (the tempo from the play head, the switches, the six"
    echo "parameters' values), measured as \`processBlock\` on a block of no samples:"
    echo
    echo "    ${PER_BLOCK}"
} > docs/BENCHMARKS.md

cat docs/BENCHMARKS.md
