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
    # hosts CLAP; its scanner lists the CLAP build without a display
    qtractor
)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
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
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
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

ARTEFACTS_DIR="${BUILD_DIR}/TrevaskPingPong_artefacts/Release"
VST3_BUNDLE="${ARTEFACTS_DIR}/VST3/Trevask Ping Pong.vst3"
LV2_BUNDLE="${ARTEFACTS_DIR}/LV2/Trevask Ping Pong.lv2"
STANDALONE_APP="${ARTEFACTS_DIR}/Standalone/Trevask Ping Pong"
CLAP_FILE="${ARTEFACTS_DIR}/CLAP/Trevask Ping Pong.clap"
