#!/usr/bin/env bash
# Proves the built bundles in the hosts that Debian ships, headless: each file tests/hosts/NAME.sh
# defines check_NAME, which records one test case per check (scripts/check-report.sh) and names
# the host, the format and what differed when a check fails.
#   scripts/test-hosts.sh RESULTS_DIR [NAME...]     NAME: a file of tests/hosts/ without .sh;
#                                                   default: all of them
# Writes RESULTS_DIR/hosts.xml (GoogleTest XML) and exits non-zero when any check fails.
set -uo pipefail
source "$(dirname "$0")/common.sh"
source "${ROOT_DIR}/scripts/check-report.sh"

if [ "$#" -lt 1 ]; then
    echo "usage: scripts/test-hosts.sh RESULTS_DIR [NAME...]" >&2
    exit 2
fi
mkdir -p "$1"
RESULTS_DIR="$(cd "$1" && pwd)"
shift

HOSTS_DIR="${ROOT_DIR}/tests/hosts"
NAMES=("$@")
if [ "${#NAMES[@]}" -eq 0 ]; then
    mapfile -t NAMES < <(cd "${HOSTS_DIR}" && ls *.sh | sed 's/\.sh$//')
fi

# What every host's checks use: the bundles and tools of the normal build, and a folder each.
RENDER_TOOL="${BUILD_DIR}/tools/trevask-render"
WAV_TOOL="${BUILD_DIR}/tools/trevask-wav"
export RENDER_TOOL WAV_TOOL VALIDATORS_DIR VST3_BUNDLE LV2_BUNDLE CLAP_FILE

install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${HOSTS_PACKAGES[@]}" || exit 1

# TREVASK_HOSTS_NO_BUILD=1 runs the checks on the bundles as they are (while another build runs).
if [ "${TREVASK_HOSTS_NO_BUILD:-0}" != 1 ]; then
    echo "==> Hosts: the bundles and the tools"
    configure_build "${BUILD_DIR}" || exit 1
    cmake --build "${BUILD_DIR}" --parallel "$(jobs)" \
        --target TrevaskPingPong_VST3 TrevaskPingPong_LV2 TrevaskPingPong_CLAP TrevaskFactoryPresets trevask-render trevask-wav || exit 1
fi

for name in "${NAMES[@]}"; do
    if [ ! -f "${HOSTS_DIR}/${name}.sh" ]; then
        record "${name}" "no checks called ${name} in tests/hosts"
        continue
    fi
    WORK_DIR="${RESULTS_DIR}/hosts/${name}"
    rm -rf "${WORK_DIR}"
    mkdir -p "${WORK_DIR}"
    echo "==> Hosts: ${name}"
    start=${SECONDS}
    # shellcheck source=/dev/null
    source "${HOSTS_DIR}/${name}.sh"
    "check_${name}"
    echo "==> Hosts: ${name} took $(( SECONDS - start )) s"
done

write_report "${RESULTS_DIR}/hosts.xml" RealHosts
