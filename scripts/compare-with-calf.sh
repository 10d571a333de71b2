#!/usr/bin/env bash
# The CPU our built VST3 costs against Calf's Vintage Delay (the lightest free stereo ping-pong
# delay Debian packages) as LV2, both loaded through the framework's hosting classes the way a DAW
# loads them, at 48 kHz in 256-sample blocks of continuous full-scale white noise. The two take
# turns within one run; each round's ratio ours / Calf, the median of those per-round ratios and
# the ratio of the two medians are printed, with the load, next to our plug-in bypassed and our
# plug-in on silence once its echoes have died away.
#
# Usage: scripts/compare-with-calf.sh [ROUNDS]   (default 5)
#   COMPARE_BUILD_DIR  the build folder for the host and the VST3 it loads (default: build)
#   CAP_INSTRUCTION_SET=avx2|baseline  builds the engine to run at most that set, to measure a
#                      narrower build on a processor with a wider one (empty: the widest)
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "${ROOT_DIR}"

install_packages "${BUILD_PACKAGES[@]}" calf-plugins
ROUNDS="${1:-5}"
CALF_URI="http://calf.sourceforge.net/plugins/VintageDelay"

COMPARE_BUILD_DIR="${COMPARE_BUILD_DIR:-${BUILD_DIR}}"
CAP_INSTRUCTION_SET="${CAP_INSTRUCTION_SET:-}"

configure_build "${COMPARE_BUILD_DIR}" -DTREVASK_BUILD_HOST_COMPARISON=ON "-DTREVASK_CAP_INSTRUCTION_SET=${CAP_INSTRUCTION_SET}"
cmake --build "${COMPARE_BUILD_DIR}" --parallel "$(jobs)" --target TrevaskHostComparison TrevaskPingPong_VST3 >/dev/null

HOST="$(find "${COMPARE_BUILD_DIR}/bench" -type f -name TrevaskHostComparison -perm -u+x | head -n 1)"
VST3="$(find "${COMPARE_BUILD_DIR}/TrevaskPingPong_artefacts" -maxdepth 3 -type d -name 'Trevask Ping Pong.vst3' | head -n 1)"

echo "Machine: $(nproc) cores, $(grep -m 1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "Engine's instruction sets: ${CAP_INSTRUCTION_SET:-the widest this processor runs}"
echo "Commit: $(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
echo "Load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
"${HOST}" "${VST3}" "${CALF_URI}" "${ROUNDS}"
