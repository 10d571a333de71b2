# Shared by build.sh and test.sh: package installation and the normal build.

ROOT_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${ROOT_DIR}/build"

# ccache keys on paths relative to the checkout, so a fresh clone elsewhere reuses the cache.
export CCACHE_BASEDIR="${ROOT_DIR}"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"

BUILD_PACKAGES=(
    build-essential cmake ninja-build pkg-config ccache
    juce-modules-source lv2-dev
    libgtest-dev libbenchmark-dev
    fonts-liberation fonts-dejavu-core fonts-dejavu-extra
)

# The sanitizer and fuzzer stages: the compiler, its runtimes, and llvm for llvm-symbolizer, which
# the runtimes call by themselves to name the frames of a report (the leak suppressions match
# names, so without it every suppression misses).
SANITIZER_PACKAGES=(
    clang libclang-rt-14-dev llvm
)

TEST_PACKAGES=(
    xvfb xauth x11-apps x11-utils imagemagick lilv-utils
    "${SANITIZER_PACKAGES[@]}"
)

# The real hosts of the hosts stage, each a Debian package of its own.
HOSTS_PACKAGES=(
    ardour jalv jackd2 lv2file ecasound lv2-dev sordi
    # what the prebuilt pluginval in ../shared/validators links
    libpng16-16 libjpeg62-turbo libasound2 libfreetype6 zlib1g libbrotli1
    # jalv.gtk3 embeds the plug-in's X11 window through suil's x11-in-gtk3 module; the jalv
    # checks play and record through a small JACK client in Python
    libsuil-0-0 python3-jack-client
    # the Ardour checks run Ardour under gdb, to tell the plug-in's crashes from Ardour's, and
    # attach it to a host that hangs (the preset check)
    gdb
    # hosts CLAP; its scanner lists the CLAP build without a display
    qtractor
    # the older build's check takes that build's sources from the repository's history
    git
)

# scripts/make-packages.sh: dpkg-deb and dpkg-shlibdeps, zip, and the libraries the framework
# opens by name at run time, whose packages it names among the .deb's dependencies.
PACKAGING_PACKAGES=(
    dpkg-dev binutils zip
    libx11-6 libxext6 libxcursor1 libxinerama1 libxrandr2 libxrender1 libxss1 libjack-jackd2-0
)

# The packages stage: lintian judges the .deb, debootstrap makes the Debian 12 root it is
# installed into.
PACKAGES_TEST_PACKAGES=(
    lintian debootstrap
)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

# How long apt may wait for another package manager (unattended upgrades on a desktop hold its
# lock for minutes) before the scripts give up.
APT_LOCK_TIMEOUT="${TREVASK_APT_LOCK_TIMEOUT:-900}"

# apt-get as root, waiting up to APT_LOCK_TIMEOUT s while another package manager holds apt's
# locks. apt waits for dpkg's lock by itself (DPkg::Lock::Timeout) but gives up at once on the
# package lists' lock (apt-get update) and the download folder's, so a failure that names a held
# lock is tried again until the limit. The first try does not wait, so that a held lock is
# reported before any waiting.
apt_get() {
    local deadline=$(( SECONDS + APT_LOCK_TIMEOUT )) wait=0 waiting=0 status errors held_by lock=""
    while true; do
        status=0
        # apt's errors alone are kept, to tell a held lock from any other failure.
        { errors=$(as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="${wait}" "$@" 2>&1 1>&3) || status=$?; } 3>&1
        if [ "${status}" -eq 0 ] || ! grep -q -E 'Could not get lock|is another process using it' <<< "${errors}"; then
            [ -z "${errors}" ] || echo "${errors}" >&2
            return "${status}"
        fi
        # After its own wait apt no longer names the holder: keep what the first try said.
        held_by=$(sed -n 's/^E: \(Could not get lock .*\)/\1/p' <<< "${errors}" | head -n 1)
        [ -z "${held_by}" ] || lock="${held_by}"
        [ -n "${lock}" ] || lock=$(sed -n 's/^E: //p' <<< "${errors}" | head -n 1)
        if [ "${SECONDS}" -ge "${deadline}" ]; then
            echo "${errors}" >&2
            echo "==> Gave up after ${APT_LOCK_TIMEOUT} s waiting for another package manager to let go of apt's lock" \
                 "(${lock}). Let it finish, then run this again; TREVASK_APT_LOCK_TIMEOUT=SECONDS sets the wait." >&2
            return "${status}"
        fi
        if [ "${waiting}" -eq 0 ]; then
            # To the error stream: callers silence apt's own output.
            echo "==> Another package manager holds apt's lock (${lock}); waiting up to ${APT_LOCK_TIMEOUT} s for it" >&2
            waiting=1
        fi
        sleep "$(( deadline - SECONDS < 5 ? deadline - SECONDS : 5 ))"
        wait=$(( deadline > SECONDS ? deadline - SECONDS : 0 ))
    done
}

# Installs only the packages that are missing, so a second run does not touch apt at all.
install_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "${package}" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("${package}")
        fi
    done

    if [ "${#missing[@]}" -gt 0 ]; then
        echo "==> Installing ${missing[*]}"
        # Explicit returns: callers run this under `|| exit`, where set -e does not stop at a failure.
        apt_get update -qq || return
        apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null || return
    fi
}

configure_build() {
    local dir="$1"
    shift
    if [ ! -f "${dir}/build.ninja" ]; then
        cmake -S "${ROOT_DIR}" -B "${dir}" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
    else
        cmake "${dir}" "$@" >/dev/null
    fi
}

jobs() {
    nproc 2>/dev/null || echo 2
}

# Prebuilt plug-in validators, beside the checkout only in this project's CI and workspaces.
VALIDATORS_DIR="$(cd "${ROOT_DIR}/.." && pwd)/shared/validators"

ARTEFACTS_DIR="${BUILD_DIR}/TrevaskPingPong_artefacts/Release"
VST3_BUNDLE="${ARTEFACTS_DIR}/VST3/Trevask Ping Pong.vst3"
LV2_BUNDLE="${ARTEFACTS_DIR}/LV2/Trevask Ping Pong.lv2"
STANDALONE_APP="${ARTEFACTS_DIR}/Standalone/Trevask Ping Pong"
CLAP_FILE="${ARTEFACTS_DIR}/CLAP/Trevask Ping Pong.clap"
