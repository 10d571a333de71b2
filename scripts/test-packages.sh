#!/usr/bin/env bash
# Proves what scripts/make-packages.sh makes, one test case per check (scripts/check-report.sh):
#   Packages_Made                    the .deb and the Linux archive (and the Windows one when its bundle exists)
#   Packages_LintianFindsNoErrorOrWarning  lintian on the .deb
#   Packages_SameBytesWhenMadeAgain  made a second time (another umask, time zone and second), every file is identical
#   Pristine_*                       in a Debian 12 root that has never seen the build (debootstrap):
#                                    apt installs the .deb with its dependencies, every binary finds
#                                    its libraries, apt removes it with them and leaves no file;
#                                    with Debian's Ardour and lilv-utils added there, lv2info lists
#                                    the plug-in and its presets from /usr/lib/lv2, Ardour's Lua tool
#                                    inserts each format from the system folders and renders what
#                                    the renderer renders, and the removal again leaves no file.
#   scripts/test-packages.sh RESULTS_DIR
# The root, its packages and the downloaded .debs are kept in the user's cache folder (as ccache
# keeps its objects, so a fresh clone reuses them) and reset from tarballs, so only the first run
# on a machine downloads and installs (about 20 minutes here, see README);
# writes RESULTS_DIR/packages.xml.
set -uo pipefail
source "$(dirname "$0")/common.sh"
source "${ROOT_DIR}/scripts/check-report.sh"

if [ "$#" -ne 1 ]; then
    echo "usage: scripts/test-packages.sh RESULTS_DIR" >&2
    exit 2
fi
mkdir -p "$1/packages"
RESULTS_DIR="$(cd "$1" && pwd)"
WORK_DIR="${RESULTS_DIR}/packages"

PRISTINE_DIR="${TREVASK_PRISTINE_DIR:-${XDG_CACHE_HOME:-${HOME}/.cache}/trevask-ping-pong/pristine}"
PRISTINE_ROOT="${PRISTINE_DIR}/root"
PRISTINE_APT_ARCHIVES="${PRISTINE_DIR}/apt-archives"
DEBIAN_MIRROR="${TREVASK_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
# The hosts added for the second round, from Debian 12 like the root.
# gdb, since every Ardour run of the host checks goes under it to tell Ardour's crashes from ours.
PRISTINE_HOSTS=(ardour lilv-utils gdb)
# Named by its packages, so a changed list makes a root of its own instead of reusing an older one.
HOSTS_TARBALL="${PRISTINE_DIR}/bookworm-hosts-$(IFS=-; echo "${PRISTINE_HOSTS[*]}").tar"
RENDER_TOOL="${BUILD_DIR}/tools/trevask-render"
WAV_TOOL="${BUILD_DIR}/tools/trevask-wav"
VERSION=$(head -n 1 "${ROOT_DIR}/VERSION")
DEB_NAME="trevask-ping-pong_${VERSION}_amd64.deb"

install_packages "${BUILD_PACKAGES[@]}" "${PACKAGING_PACKAGES[@]}" "${PACKAGES_TEST_PACKAGES[@]}" || exit 1

timing() {
    echo "==> Packages [$(( SECONDS - STAGE_START )) s]: $*"
}
STAGE_START=${SECONDS}

#--------------------------------------------------------------------------------------------------
# Making them, twice.

if [ "${TREVASK_PACKAGES_NO_BUILD:-0}" != 1 ]; then
    timing "building the bundles and the tools"
    configure_build "${BUILD_DIR}" || exit 1
    cmake --build "${BUILD_DIR}" --parallel "$(jobs)" \
        --target TrevaskPingPong_All TrevaskFactoryPresets trevask-render trevask-wav || exit 1
fi

FIRST="${WORK_DIR}/first"
SECOND="${WORK_DIR}/second"
rm -rf "${FIRST}" "${SECOND}"
timing "making the packages"
if "${ROOT_DIR}/scripts/make-packages.sh" --out "${FIRST}" > "${WORK_DIR}/make-first.log" 2>&1; then
    record Packages_Made ""
else
    record Packages_Made "scripts/make-packages.sh failed: $(tail -n 5 "${WORK_DIR}/make-first.log")"
fi
cat "${WORK_DIR}/make-first.log"
DEB="${FIRST}/${DEB_NAME}"

if [ -f "${DEB}" ]; then
    # Errors and warnings fail the check; the informational tags are printed (README says why
    # they stay). Lintian says it would rather not run as root, which is no tag.
    lintian --display-info --fail-on error,warning "${DEB}" > "${WORK_DIR}/lintian.log" 2>&1
    status=$?
    sed 's/^/    lintian: /' "${WORK_DIR}/lintian.log"
    record Packages_LintianFindsNoErrorOrWarning "$([ "${status}" -eq 0 ] || echo "lintian: $(grep -E '^(E|W):' "${WORK_DIR}/lintian.log" | tr '\n' ' ')")"
else
    record Packages_LintianFindsNoErrorOrWarning "no ${DEB_NAME} to check"
fi

# The second time from another umask, time zone and second: nothing of the moment or the
# machine may reach the bytes.
sleep 2
if (umask 0077; TZ=Pacific/Kiritimati "${ROOT_DIR}/scripts/make-packages.sh" --out "${SECOND}") > "${WORK_DIR}/make-second.log" 2>&1; then
    problems=""
    for file in "${FIRST}"/*; do
        name=$(basename "${file}")
        cmp -s "${file}" "${SECOND}/${name}" || problems+="${name} differs ($(sha256sum < "${file}" | cut -c1-16) against $(sha256sum < "${SECOND}/${name}" 2>/dev/null | cut -c1-16)); "
    done
    [ -n "$(ls "${FIRST}")" ] || problems="nothing was made"
    record Packages_SameBytesWhenMadeAgain "${problems}"
    (cd "${FIRST}" && sha256sum *)
else
    record Packages_SameBytesWhenMadeAgain "the second run of scripts/make-packages.sh failed: $(tail -n 5 "${WORK_DIR}/make-second.log")"
fi

#--------------------------------------------------------------------------------------------------
# The root that has never seen the build.

# Runs a command in the root, in a mount namespace of its own, so nothing stays mounted whatever
# happens: /proc, /dev and /sys from the machine, the kept .deb downloads, and read-only or
# writable folders of the checkout at the same paths inside (PRISTINE_SHARED, "PATH:ro|rw").
PRISTINE_SHARED=()
in_root() {
    unshare --mount --fork -- bash -c '
        set -e
        root="$1"; archives="$2"; shift 2
        mount -t proc proc "${root}/proc"
        mount --rbind /dev "${root}/dev"
        mount --rbind /sys "${root}/sys"
        mount --bind "${archives}" "${root}/var/cache/apt/archives"
        while [ "$1" != -- ]; do
            mkdir -p "${root}${1%:*}"
            mount --bind "${1%:*}" "${root}${1%:*}"
            [ "${1##*:}" = rw ] || mount -o remount,bind,ro "${root}${1%:*}"
            shift
        done
        shift
        exec chroot "${root}" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
    ' in_root "${PRISTINE_ROOT}" "${PRISTINE_APT_ARCHIVES}" "${PRISTINE_SHARED[@]}" -- "$@"
}

# Debian 12 as debootstrap makes it (minbase), then with the hosts added, each kept as a tarball.
make_tarball() {
    local tarball="$1" what="$2"
    shift 2
    [ -f "${tarball}" ] && return 0
    timing "making ${what} (once; kept in ${tarball})"
    "$@" || return 1
    tar -C "${PRISTINE_ROOT}" --numeric-owner -cf "${tarball}.part" . && mv "${tarball}.part" "${tarball}"
}

reset_root() {
    local tarball="$1"
    rm -rf "${PRISTINE_ROOT}"
    mkdir -p "${PRISTINE_ROOT}"
    tar -C "${PRISTINE_ROOT}" --numeric-owner -xf "${tarball}"
}

bootstrap_root() {
    rm -rf "${PRISTINE_ROOT}"
    debootstrap --variant=minbase bookworm "${PRISTINE_ROOT}" "${DEBIAN_MIRROR}" > "${PRISTINE_DIR}/debootstrap.log" 2>&1 \
        || { tail -n 5 "${PRISTINE_DIR}/debootstrap.log"; return 1; }
    cp /etc/resolv.conf "${PRISTINE_ROOT}/etc/resolv.conf"
    # No service starts inside the root (jackd2 and others would try).
    printf '#!/bin/sh\nexit 101\n' > "${PRISTINE_ROOT}/usr/sbin/policy-rc.d"
    chmod 0755 "${PRISTINE_ROOT}/usr/sbin/policy-rc.d"
    in_root apt-get update -qq
}

add_hosts() {
    reset_root "${PRISTINE_DIR}/bookworm-minbase.tar" \
        && in_root apt-get update -qq \
        && in_root apt-get install -y -qq --no-install-recommends "${PRISTINE_HOSTS[@]}" > "${PRISTINE_DIR}/hosts-install.log" 2>&1 \
        || { tail -n 5 "${PRISTINE_DIR}/hosts-install.log"; return 1; }
}

# Every file and folder of the root, less what the package tools keep for themselves.
root_listing() {
    (cd "${PRISTINE_ROOT}" && find . -xdev \( -path ./proc -o -path ./sys -o -path ./dev -o -path ./tmp \
        -o -path ./var/cache -o -path ./var/lib/apt -o -path ./var/lib/dpkg -o -path ./var/log \) -prune -o -print) \
        | LC_ALL=C sort
}

# Installs the .deb with apt, as a musician would; prints apt's account of what it did.
install_deb() {
    cp "${DEB}" "${PRISTINE_ROOT}/tmp/${DEB_NAME}"
    in_root apt-get update -qq > /dev/null 2>&1
    in_root apt-get install -y --no-install-recommends "/tmp/${DEB_NAME}" > "$1" 2>&1
}

# Removes it again, with whatever it alone brought in, and compares the root with the listing
# taken before the install.
remove_and_compare() {
    local before="$1" log="$2" problems=""
    in_root apt-get purge -y --autoremove trevask-ping-pong > "${log}" 2>&1 \
        || problems+="apt-get purge failed: $(tail -n 3 "${log}"); "
    root_listing > "${before%.txt}-after.txt"
    local left
    left=$(diff "${before}" "${before%.txt}-after.txt" | grep '^[<>]' | head -n 20 | tr '\n' ' ')
    [ -z "${left}" ] || problems+="the root differs from before the install (< gone, > left behind): ${left}"
    echo "${problems}"
}

pristine_round_without_hosts() {
    local listing="${WORK_DIR}/minbase-listing.txt" problems
    reset_root "${PRISTINE_DIR}/bookworm-minbase.tar" || return 1
    root_listing > "${listing}"
    timing "installing ${DEB_NAME} into the fresh root"
    if install_deb "${WORK_DIR}/minbase-install.log"; then
        record Pristine_AptInstallsThePackage ""
        sed -n '/^The following NEW/,/^After this/p' "${WORK_DIR}/minbase-install.log"
    else
        record Pristine_AptInstallsThePackage "apt-get install failed: $(tail -n 5 "${WORK_DIR}/minbase-install.log")"
        return 0
    fi

    # Before any host brings libraries of its own: every binary of the package finds every
    # library it links, and those the framework opens by name are there too.
    problems=$(in_root bash -c '
        dpkg -L trevask-ping-pong | grep -E "\.so$|^/usr/bin/." | while IFS= read -r path; do
            missing=$(ldd "${path}" 2>&1 | grep "not found")
            [ -z "${missing}" ] || echo "${path}: ${missing}; "
        done
        for soname in libX11.so.6 libXext.so.6; do
            ldconfig -p | grep -q "${soname}" || echo "${soname} is missing; "
        done' 2>&1)
    record Pristine_EveryBinaryFindsItsLibraries "${problems}"
    in_root dpkg -L trevask-ping-pong | grep -E 'vst3$|lv2$|clap$|bin/|vstpreset$' | sed 's/^/    installed: /'

    timing "removing it"
    record Pristine_RemovalLeavesNothing "$(remove_and_compare "${listing}" "${WORK_DIR}/minbase-remove.log")"
}

# lv2info from Debian's lilv-utils, which looks only in the system folders here.
pristine_check_lv2info() {
    local uri presets names="" missing=""
    uri=$(sed -n 's/^TREVASK_LV2_URI:STRING=//p' "${BUILD_DIR}/CMakeCache.txt")
    in_root lv2info "${uri}" > "${WORK_DIR}/lv2info.log" 2>&1
    if ! grep -q "Bundle:.*/usr/lib/lv2/Trevask" "${WORK_DIR}/lv2info.log"; then
        echo "lv2info does not find ${uri} in /usr/lib/lv2: $(head -n 3 "${WORK_DIR}/lv2info.log")"
        return
    fi
    # The presets are the build's, one .vstpreset per preset named after it.
    presets=$(sed -n '/Presets:/,/^\t[A-Z]/p' "${WORK_DIR}/lv2info.log")
    for preset in "$(dirname "${VST3_BUNDLE}")/presets/"*.vstpreset; do
        name=$(basename "${preset}" .vstpreset)
        names+="${name}, "
        grep -q -F "${name}" <<< "${presets}" || missing+="${name}, "
    done
    [ -n "${names}" ] || { echo "the build made no presets to look for"; return; }
    [ -z "${missing}" ] || echo "lv2info lists no preset ${missing% , } among: $(tr '\n\t' '  ' <<< "${presets}")"
}

pristine_round_with_hosts() {
    local listing="${WORK_DIR}/hosts-listing.txt"
    reset_root "${HOSTS_TARBALL}" || return 1
    root_listing > "${listing}"
    timing "installing ${DEB_NAME} beside Ardour and lilv-utils"
    if ! install_deb "${WORK_DIR}/hosts-install.log"; then
        record Pristine_AptInstallsThePackageBesideTheHosts "apt-get install failed: $(tail -n 5 "${WORK_DIR}/hosts-install.log")"
        return 0
    fi
    record Pristine_AptInstallsThePackageBesideTheHosts ""

    record Pristine_Lv2infoListsThePluginAndItsPresets "$(pristine_check_lv2info)"
    sed -n '/^\tName:/p;/Presets:/,/^\t[A-Z]/p' "${WORK_DIR}/lv2info.log" | head -n 12 | sed 's/^/    lv2info: /'

    timing "Ardour"
    pristine_check_ardour

    timing "removing it"
    record Pristine_RemovalBesideTheHostsLeavesNothing "$(remove_and_compare "${listing}" "${WORK_DIR}/hosts-remove.log")"
}

# Ardour's Lua tool inside the root, with the host checks' sessions (tests/hosts/ardour.sh): its
# home in WORK_DIR, no LV2_PATH, so it finds both formats in the system folders only.
pristine_check_ardour() {
    source "${ROOT_DIR}/tests/hosts/ardour.sh"
    ARDOUR_HOME="${WORK_DIR}/ardour-home"
    rm -rf "${ARDOUR_HOME}"
    mkdir -p "${ARDOUR_HOME}/.config/ardour7/export"
    cp "${ARDOUR_SCRIPTS}/export/"trevask-float.* "${ARDOUR_HOME}/.config/ardour7/export/"
    ardour_write_inputs
    PRISTINE_SHARED=("${ARDOUR_SCRIPTS}:ro" "${WORK_DIR}:rw")
    # gdb's Python would leave the standard library's byte code in the root, which the removal
    # check then finds as files left behind.
    ardour_env() {
        in_root env HOME="${ARDOUR_HOME}" XDG_CONFIG_HOME="${ARDOUR_HOME}/.config" \
            XDG_CACHE_HOME="${ARDOUR_HOME}/.cache" XDG_DATA_HOME="${ARDOUR_HOME}/.local/share" \
            PYTHONDONTWRITEBYTECODE=1 "$@"
    }
    # What Ardour's Plugin Manager does on a rescan, for the system's VST3 folder.
    ardour_env LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 120 /usr/lib/ardour7/ardour-vst3-scanner -q -f \
        "/usr/lib/vst3/$(basename "${VST3_BUNDLE}")" > "${WORK_DIR}/vst3-scan.log" 2>&1

    local format logs session exports status problems block
    for format in VST3 LV2; do
        logs="${WORK_DIR}/ardour-${format,,}"
        session="${logs}/session"
        exports="${logs}/exports"
        rm -rf "${logs}"
        mkdir -p "${logs}" "${exports}"
        ardour_build_session "${logs}/build.log" "${format}" "${session}" 100
        status=$?
        problems=$(ardour_check_inserted "${format}" "${logs}/build.log" "${status}")
        record "Pristine_Ardour_${format}_InsertedFromTheSystemFolder" "${problems:+Ardour ${format}: ${problems}}"

        ardour_session_run "${logs}/export.log" session.lua export "${format}" "${session}" "${exports}" match \
            "${ARDOUR_MATCH_SETTINGS},seconds=$(awk -v a="${ARDOUR_NOISE_SECONDS}" -v b="${ARDOUR_TAIL_SECONDS}" 'BEGIN { print a + b }')"
        status=$?
        block=$(ardour_fact "${logs}/build.log" BLOCK)
        problems=$(ardour_check_match "${format}" "${logs}/export.log" "${status}" "$(ardour_fact "${logs}/export.log" EXPORT match)" "${block}")
        record "Pristine_Ardour_${format}_RendersAsTheRenderer" "${problems:+Ardour ${format}: ${problems}}"
    done

    # The shared folders' mount points are ours, not the package's: rmdir takes only what is
    # empty, up to the first folder the root had before.
    local shared dir
    for shared in "${PRISTINE_SHARED[@]}"; do
        dir="${shared%:*}"
        while [ "${dir}" != / ] && rmdir "${PRISTINE_ROOT}${dir}" 2> /dev/null; do
            dir=$(dirname "${dir}")
        done
    done
    PRISTINE_SHARED=()
}

mkdir -p "${PRISTINE_DIR}" "${PRISTINE_APT_ARCHIVES}"
if [ ! -f "${DEB}" ]; then
    record Pristine_AptInstallsThePackage "no ${DEB_NAME} to install"
elif ! make_tarball "${PRISTINE_DIR}/bookworm-minbase.tar" "a Debian 12 root with debootstrap" bootstrap_root; then
    record Pristine_AptInstallsThePackage "debootstrap could not make a Debian 12 root from ${DEBIAN_MIRROR}"
else
    pristine_round_without_hosts
    if make_tarball "${HOSTS_TARBALL}" "the root with ${PRISTINE_HOSTS[*]}" add_hosts; then
        pristine_round_with_hosts
    else
        record Pristine_AptInstallsThePackageBesideTheHosts "could not install ${PRISTINE_HOSTS[*]} into the root"
    fi
fi
rm -rf "${PRISTINE_ROOT}"

timing "done"
write_report "${RESULTS_DIR}/packages.xml" Packages
