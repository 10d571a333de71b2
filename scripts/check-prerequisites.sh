#!/usr/bin/env bash
# Checks that every tool the scripts call and every font file the resource generator reads is
# present, and that the Debian package providing it is one the scripts install. A machine that
# happens to have a package preinstalled would otherwise hide a missing install step until a
# fresh machine fails.
#   scripts/check-prerequisites.sh [GENERATOR]
# GENERATOR is the built TrevaskResourceGenerator; its --list-fonts names the font files.
set -uo pipefail
source "$(dirname "$0")/common.sh"

# Tool, and the package of the scripts' lists that brings it (directly or as a dependency).
TOOLS=(
    "cmake cmake" "ninja ninja-build" "pkg-config pkg-config" "ccache ccache" "c++ build-essential"
    "clang clang" "clang++ clang" "xvfb-run xvfb" "xauth xauth" "xwininfo x11-utils"
    "import imagemagick" "convert imagemagick" "lv2info lilv-utils"
    # the hosts stage
    "ardour7-lua ardour" "jalv jalv" "jalv.gtk3 jalv" "jackd jackd2" "jack_lsp jackd2"
    "jack_transport jackd2" "/usr/bin/python3 python3-jack-client" "lv2file lv2file" "ecasound ecasound"
    "lv2_validate lv2-dev" "sord_validate sordi" "gdb gdb" "git git"
    # the packages and their stage
    "dpkg-shlibdeps dpkg-dev" "strip binutils" "zip zip" "lintian lintian" "debootstrap debootstrap"
)

# Tools that no script names but that a runtime starts by itself: a package that happens to be
# preinstalled hides these best, since nothing fails until the runtime looks for them.
RUNTIME_TOOLS=(
    "llvm-symbolizer llvm"   # the sanitizers' runtime, to name the frames that suppressions match
    "Xvfb xvfb"              # xvfb-run
    "mcookie util-linux"     # xvfb-run, for the display's cookie
)

# Files that a program loads by itself, by name: path (a glob) and package.
RUNTIME_FILES=(
    "/usr/lib/*/suil-0/libsuil_x11_in_gtk3.so libsuil-0-0"   # jalv.gtk3, to show an X11 plug-in window
    "/usr/lib/*/qtractor/qtractor_plugin_scan qtractor"     # the hosts stage's CLAP scan (not on PATH)
)

# TREVASK_PREREQUISITES_WITHOUT="PACKAGE..." takes packages out of the lists, to show that the
# check notices when a list lacks one.
LISTED=" ${BUILD_PACKAGES[*]} ${TEST_PACKAGES[*]} ${HOSTS_PACKAGES[*]} ${PACKAGING_PACKAGES[*]} ${PACKAGES_TEST_PACKAGES[*]} "
for dropped in ${TREVASK_PREREQUISITES_WITHOUT:-}; do
    LISTED="${LISTED// ${dropped} / }"
done
problems=0

report() {
    echo "MISSING: $1"
    problems=$(( problems + 1 ))
}

# The package owning a file, as dpkg knows it (a symlink is followed to the real file).
owner_of() {
    local file
    file=$(readlink -f "$1")
    dpkg -S "${file}" 2>/dev/null | head -n 1 | cut -d: -f1
}

# The packages a package depends on directly (alternatives included, versions dropped).
dependencies_of() {
    dpkg-query -W -f='${Depends},${Pre-Depends}\n' "$1" 2>/dev/null |
        tr ',|' '\n\n' | sed 's/(.*)//; s/:any//; s/[[:space:]]//g' | grep -v '^$'
}

# True when the owner is the listed package or among its dependencies, three levels deep
# (c++ comes from g++-12 through g++ and build-essential).
brought_by() {
    local owner="$1" level=("$2") depth next package
    for depth in 0 1 2 3; do
        next=()
        for package in "${level[@]}"; do
            [ "${package}" = "${owner}" ] && return 0
            [ "${depth}" -lt 3 ] && mapfile -t -O "${#next[@]}" next < <(dependencies_of "${package}")
        done
        level=("${next[@]}")
        [ "${#level[@]}" -eq 0 ] && return 1
    done
    return 1
}

# Debian's essential packages are on every installation, debootstrap's smallest included.
is_essential() {
    [ "$(dpkg-query -W -f='${Essential}' "$1" 2>/dev/null)" = yes ]
}

check_listed() {
    local what="$1" package="$2"
    case "${LISTED}" in
        *" ${package} "*) ;;
        *) is_essential "${package}" ||
               report "${what} comes with ${package}, which the scripts' package lists do not install" ;;
    esac
}

check_file() {
    local what="$1" path="$2" package="$3"
    check_listed "${what}" "${package}"
    if [ ! -e "${path}" ]; then
        report "${what} (${path}): install the Debian package ${package}"
        return
    fi
    local owner
    owner=$(owner_of "${path}")
    if [ -n "${owner}" ] && ! brought_by "${owner}" "${package}"; then
        report "${what} (${path}) belongs to ${owner}, not to ${package} or its dependencies"
    fi
}

for entry in "${TOOLS[@]}" "${RUNTIME_TOOLS[@]}"; do
    read -r tool package <<< "${entry}"
    path=$(command -v "${tool}" || true)
    check_file "the tool ${tool}" "${path:-/nonexistent/${tool}}" "${package}"
done

for entry in "${RUNTIME_FILES[@]}"; do
    read -r pattern package <<< "${entry}"
    path=$(compgen -G "${pattern}" | head -n 1)
    check_file "the file $(basename "${pattern}")" "${path:-${pattern}}" "${package}"
done

if [ "$#" -ge 1 ]; then
    fonts=$("$1" --list-fonts) || { report "the generator $1 could not list its fonts"; fonts=""; }
    while IFS=$'\t' read -r path package; do
        [ -n "${path}" ] && check_file "the font $(basename "${path}")" "${path}" "${package}"
    done <<< "${fonts}"
fi

if [ "${problems}" -gt 0 ]; then
    echo "${problems} prerequisite(s) missing"
    exit 1
fi
echo "every tool and font file is present and installed by the scripts"
