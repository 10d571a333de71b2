#!/usr/bin/env bash
# The CPU our built VST3 costs against Calf's Vintage Delay (the lightest free stereo ping-pong
# delay Debian packages) as LV2, both loaded through the framework's hosting classes the way a DAW
# loads them, at 48 kHz in 256-sample blocks of continuous full-scale white noise. The two take
# turns within one run; the medians of the rounds and their ratio are printed, with the load.
#
# Usage: scripts/compare-with-calf.sh [ROUNDS]   (default 5)
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "${ROOT_DIR}"

install_packages "${BUILD_PACKAGES[@]}" calf-plugins
ROUNDS="${1:-5}"
CALF_URI="http://calf.sourceforge.net/plugins/VintageDelay"

configure_build "${BUILD_DIR}" -DTREVASK_BUILD_HOST_COMPARISON=ON
cmake --build "${BUILD_DIR}" --parallel "$(jobs)" --target TrevaskHostComparison TrevaskPingPong_VST3 >/dev/null

HOST="$(find "${BUILD_DIR}/bench" -type f -name TrevaskHostComparison -perm -u+x | head -n 1)"
VST3="$(find "${BUILD_DIR}/TrevaskPingPong_artefacts" -maxdepth 3 -type d -name 'Trevask Ping Pong.vst3' | head -n 1)"

echo "Machine: $(nproc) cores, $(grep -m 1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "Commit: $(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
echo "Load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
"${HOST}" "${VST3}" "${CALF_URI}" "${ROUNDS}"
