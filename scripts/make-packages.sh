#!/usr/bin/env bash
# Packs the built plug-ins for musicians who do not build them:
#   trevask-ping-pong_VERSION_amd64.deb              Debian and Ubuntu: sudo apt install ./that.deb
#   trevask-ping-pong-VERSION-linux-x86_64.tar.gz    any Linux: the bundles, presets and where they go
#   trevask-ping-pong-VERSION-windows-x86_64.zip     the Windows VST3 bundle (after scripts/build-windows.sh)
# Usage: scripts/make-packages.sh [--out DIR] [deb] [linux] [windows]
#   DIR defaults to build/packages; without a kind it makes the .deb and the Linux archive, and
#   the Windows archive too when scripts/build-windows.sh has made its bundle.
# The same sources and bundles give the same bytes: every file carries the date of the newest
# CHANGELOG.md entry (or SOURCE_DATE_EPOCH), root as its owner and a fixed mode, and the entries
# are in name order.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "${ROOT_DIR}"

OUT_DIR="${BUILD_DIR}/packages"
KINDS=()
while [ "$#" -gt 0 ]; do
    case "$1" in
        --out) OUT_DIR="$2"; shift 2 ;;
        deb|linux|windows) KINDS+=("$1"); shift ;;
        *) echo "usage: scripts/make-packages.sh [--out DIR] [deb] [linux] [windows]" >&2; exit 2 ;;
    esac
done

PACKAGE=trevask-ping-pong
VERSION=$(head -n 1 "${ROOT_DIR}/VERSION")
WINDOWS_DELIVERABLE="${ROOT_DIR}/build-windows/deliverable"
VST3_PRESETS_DIR="$(dirname "${VST3_BUNDLE}")/presets"
ICON_DIR="${ROOT_DIR}/resources/app"
PACKAGING_DIR="${ROOT_DIR}/packaging"
# The CLAP build, where there is one, sits beside the other formats.
CLAP_PLUGIN="${ARTEFACTS_DIR}/CLAP/Trevask Ping Pong.clap"

install_packages "${PACKAGING_PACKAGES[@]}"

if [ "${#KINDS[@]}" -eq 0 ]; then
    KINDS=(deb linux)
    [ -d "${WINDOWS_DELIVERABLE}" ] && KINDS+=(windows)
fi

fail() {
    echo "make-packages.sh: $*" >&2
    exit 1
}

# The bundles must have been built from this VERSION: the LV2 Turtle carries the version the
# binary was compiled with.
grep -q "doap:revision \"${VERSION}\"" "${LV2_BUNDLE}/dsp.ttl" 2>/dev/null \
    || fail "the LV2 bundle in ${LV2_BUNDLE} was not built for version ${VERSION}; run ./build.sh first"
[ -x "${STANDALONE_APP}" ] || fail "no Standalone app at ${STANDALONE_APP}; run ./build.sh first"
ls "${VST3_PRESETS_DIR}/"*.vstpreset > /dev/null 2>&1 || fail "no factory presets in ${VST3_PRESETS_DIR}; run ./build.sh first"

# A version without a CHANGELOG.md entry is not released; the entry's date dates every file.
RELEASE_DATE=$(sed -n "s/^## ${VERSION//./\\.} (\([0-9]\{4\}-[0-9]\{2\}-[0-9]\{2\}\))\$/\1/p" CHANGELOG.md)
[ -n "${RELEASE_DATE}" ] || fail "CHANGELOG.md has no entry '## ${VERSION} (YYYY-MM-DD)'"
SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(date -u -d "${RELEASE_DATE}" +%s)}"
export SOURCE_DATE_EPOCH   # dpkg-deb dates the package's members with it

MAKER_URL=$(sed -n 's/^TREVASK_MAKER_URL:STRING=//p' "${BUILD_DIR}/CMakeCache.txt")
MAKER_EMAIL=$(sed -n 's/^TREVASK_MAKER_EMAIL:STRING=//p' "${BUILD_DIR}/CMakeCache.txt")
# A package must name a maintainer's address; without a published one it is the maker's domain's.
MAINTAINER="Nolvane <${MAKER_EMAIL:-packages@$(sed -e 's|^[a-z]*://||' -e 's|^www\.||' -e 's|/.*||' <<< "${MAKER_URL}")}>"

WORK_DIR=$(mktemp -d "${BUILD_DIR}/make-packages.XXXXXX")
trap 'rm -rf "${WORK_DIR}"' EXIT
mkdir -p "${OUT_DIR}"

# Copies the build's bundle or file to DEST with the symbols taken out, as Debian's own packages
# ship them (the build keeps them for debugging).
copy_stripped() {
    local source="$1" dest="$2" file
    mkdir -p "$(dirname "${dest}")"
    cp -R "${source}" "${dest}"
    while IFS= read -r -d '' file; do
        if [ "$(head -c 4 "${file}" | od -An -c | tr -d ' ')" = '177ELF' ]; then
            strip --remove-section=.comment --remove-section=.note --strip-unneeded "${file}"
        fi
    done < <(find "${dest}" -type f -print0)
}

# The Linux formats into the folders given (the CLAP's only when it was built), the Standalone
# app as the file given, and the VST3 presets into their folder.
stage_linux_formats() {
    local vst3="$1" lv2="$2" clap="$3" standalone="$4" presets="$5"
    copy_stripped "${VST3_BUNDLE}" "${vst3}/$(basename "${VST3_BUNDLE}")"
    copy_stripped "${LV2_BUNDLE}" "${lv2}/$(basename "${LV2_BUNDLE}")"
    [ ! -e "${CLAP_PLUGIN}" ] || copy_stripped "${CLAP_PLUGIN}" "${clap}/$(basename "${CLAP_PLUGIN}")"
    copy_stripped "${STANDALONE_APP}" "${standalone}"
    mkdir -p "${presets}"
    cp "${VST3_PRESETS_DIR}/"*.vstpreset "${presets}/"
}

# The same modes and times whoever builds it: folders and programs 0755, other files 0644,
# every entry dated SOURCE_DATE_EPOCH. The arguments after the folder are its programs.
normalise_tree() {
    local dir="$1" program
    shift
    find "${dir}" -type d -exec chmod 0755 {} +
    find "${dir}" -type f -exec chmod 0644 {} +
    for program in "$@"; do chmod 0755 "${program}"; done
    find "${dir}" -exec touch -h -d "@${SOURCE_DATE_EPOCH}" {} +
}

# The text files shipped with the packages, their @NAME@ fields filled in; the CLAP lines go when
# there is no CLAP build.
fill_in() {
    local clap=", CLAP"
    [ -e "${CLAP_PLUGIN}" ] || clap=""
    sed -e "s|@VERSION@|${VERSION}|g" -e "s|@MAKER_URL@|${MAKER_URL}|g" -e "s|@YEAR@|${RELEASE_DATE%%-*}|g" \
        -e "s|@DATE@|${RELEASE_DATE}|g" -e "s|@CLAP@|${clap}|g" "$1" \
        | if [ -e "${CLAP_PLUGIN}" ]; then cat; else sed '/CLAP\//d'; fi
}

# The MIT notices of the CLAP wrapper and its headers, which the CLAP build links: the licences ask
# for them in every copy. Prints the copyright file's section, or copies the files into the folder given.
CLAP_LICENCES=(
    "clap-juce-extensions third_party/clap-juce-extensions/LICENSE.md"
    "clap third_party/clap-juce-extensions/clap-libs/clap/LICENSE"
    "clap-helpers third_party/clap-juce-extensions/clap-libs/clap-helpers/LICENSE"
)
clap_notices() {
    [ -e "${CLAP_PLUGIN}" ] || return 0
    local entry name file
    [ "$#" -eq 0 ] && printf '\nCompiled into the CLAP plug-in, each under the MIT licence:\n'
    for entry in "${CLAP_LICENCES[@]}"; do
        name="${entry%% *}" file="${ROOT_DIR}/${entry#* }"
        if [ "$#" -eq 0 ]; then
            printf '\nfree-audio/%s\n' "${name}"
            sed 's/^/  /; s/[[:space:]]*$//' "${file}"
        else
            mkdir -p "$1"
            cp "${file}" "$1/${name}-LICENSE.txt"
        fi
    done
}

# CHANGELOG.md in Debian's changelog format, newest entry first: each paragraph or list item of an
# entry becomes one item.
debian_changelog() {
    awk -v package="${PACKAGE}" -v maintainer="${MAINTAINER}" '
        function flush_item(    words, n, i, line) {
            if (item == "") return
            gsub(/`/, "", item)
            n = split(item, words, " ")
            line = "  *"
            for (i = 1; i <= n; i++) {
                if (length(line) + 1 + length(words[i]) > 78) { print line; line = "   " }
                line = line " " words[i]
            }
            print line
            item = ""
        }
        function close_entry(    stamp) {
            flush_item()
            if (version == "") return
            ("date -u -R -d " date) | getline stamp
            printf "\n -- %s  %s\n\n", maintainer, stamp
        }
        /^## / {
            close_entry()
            version = $2; date = $3; gsub(/[()]/, "", date)
            printf "%s (%s) stable; urgency=medium\n\n", package, version
            next
        }
        version == "" { next }
        /^- / { flush_item(); item = substr($0, 3); next }
        /^$/ { flush_item(); next }
        { sub(/^ +/, ""); item = (item == "" ? $0 : item " " $0) }
        END { close_entry() }
    ' CHANGELOG.md
}

# What the binaries need at run time. The linked libraries come from dpkg-shlibdeps; the
# framework opens the X11 libraries (and JACK, for the Standalone) by name instead of linking
# them, so those are looked up in the binaries' strings: X11 and its extension library are needed
# for any window, the others only for cursors, screens and JACK.
RUNTIME_OPENED=("libX11.so.6 Depends" "libXext.so.6 Depends" "libXcursor.so.1 Recommends"
                "libXinerama.so.1 Recommends" "libXrandr.so.2 Recommends" "libXrender.so.1 Recommends"
                "libXss.so.1 Recommends" "libjack.so.0 Suggests")

work_out_dependencies() {
    local stage="$1" binaries=() file
    while IFS= read -r -d '' file; do
        [ "$(head -c 4 "${file}" | od -An -c | tr -d ' ')" = '177ELF' ] && binaries+=("${file}")
    done < <(find "${stage}/usr" -type f -print0 | LC_ALL=C sort -z)

    # dpkg-shlibdeps reads the package's name from debian/control beside the staged package.
    printf 'Source: %s\n\nPackage: %s\nArchitecture: amd64\n' "${PACKAGE}" "${PACKAGE}" > "${stage}/../control"
    local options=() binary
    for binary in "${binaries[@]}"; do options+=("-e${binary}"); done
    DEPENDS=$(cd "${stage}/../.." && dpkg-shlibdeps -O "${options[@]}" 2> "${WORK_DIR}/shlibdeps.log" | sed -n 's/^shlibs:Depends=//p') \
        || fail "dpkg-shlibdeps failed: $(cat "${WORK_DIR}/shlibdeps.log")"
    [ -n "${DEPENDS}" ] || fail "dpkg-shlibdeps found no dependencies: $(cat "${WORK_DIR}/shlibdeps.log")"
    RECOMMENDS=""
    SUGGESTS=""

    local entry soname field owner
    for entry in "${RUNTIME_OPENED[@]}"; do
        read -r soname field <<< "${entry}"
        grep -q -a -F "${soname}" "${binaries[@]}" || continue
        owner=$(dpkg -S "*/${soname}" 2>/dev/null | head -n 1 | cut -d: -f1) \
            || fail "no installed package holds ${soname}, which the binaries open; install it"
        [ -n "${owner}" ] || fail "no installed package holds ${soname}, which the binaries open; install it"
        case "${field}" in
            Depends) DEPENDS+=", ${owner}" ;;
            Recommends) RECOMMENDS+="${RECOMMENDS:+, }${owner}" ;;
            Suggests) SUGGESTS+="${SUGGESTS:+, }${owner}" ;;
        esac
    done
}

make_deb() {
    local stage="${WORK_DIR}/deb/debian/${PACKAGE}" doc="usr/share/doc/${PACKAGE}"
    echo "==> Packing ${PACKAGE}_${VERSION}_amd64.deb"
    # The VST3 presets go where VST3 hosts on Linux look for every user's: by maker and plug-in name.
    stage_linux_formats "${stage}/usr/lib/vst3" "${stage}/usr/lib/lv2" "${stage}/usr/lib/clap" \
        "${stage}/usr/bin/${PACKAGE}" "${stage}/usr/share/vst3/presets/Nolvane/Trevask Ping Pong"

    mkdir -p "${stage}/usr/share/applications" "${stage}/usr/share/icons/hicolor/64x64/apps" \
             "${stage}/usr/share/icons/hicolor/128x128/apps" "${stage}/usr/share/man/man1" "${stage}/${doc}"
    cp "${PACKAGING_DIR}/debian/${PACKAGE}.desktop" "${stage}/usr/share/applications/"
    cp "${ICON_DIR}/${PACKAGE}.png" "${stage}/usr/share/icons/hicolor/64x64/apps/"
    cp "${ICON_DIR}/${PACKAGE}@2x.png" "${stage}/usr/share/icons/hicolor/128x128/apps/${PACKAGE}.png"
    fill_in "${PACKAGING_DIR}/debian/${PACKAGE}.1" | gzip -9n > "${stage}/usr/share/man/man1/${PACKAGE}.1.gz"
    { fill_in "${PACKAGING_DIR}/debian/copyright"; clap_notices; } > "${stage}/${doc}/copyright"
    debian_changelog | gzip -9n > "${stage}/${doc}/changelog.gz"

    work_out_dependencies "${stage}"
    # dpkg's own measure: each file's size in KiB, rounded up, and one for each other entry.
    local installed_size
    installed_size=$(find "${stage}/usr" \( -type f -printf '%s\n' \) -o -printf '1024\n' \
                     | awk '{ total += int(($1 + 1023) / 1024) } END { print total }')

    mkdir -p "${stage}/DEBIAN"
    fill_in "${PACKAGING_DIR}/debian/control" \
        | sed -e "s|@MAINTAINER@|${MAINTAINER}|" -e "s|@INSTALLED_SIZE@|${installed_size}|" \
              -e "s|@DEPENDS@|${DEPENDS}|" -e "s|@RECOMMENDS@|${RECOMMENDS}|" -e "s|@SUGGESTS@|${SUGGESTS}|" \
              -e '/^[A-Za-z-]*: $/d' > "${stage}/DEBIAN/control"
    (cd "${stage}" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) > "${stage}/DEBIAN/md5sums"

    normalise_tree "${stage}" "${stage}/usr/bin/${PACKAGE}"
    dpkg-deb --build --root-owner-group -Zxz "${stage}" "${OUT_DIR}/${PACKAGE}_${VERSION}_amd64.deb" > /dev/null
}

# A folder as a .tar.gz or .zip of the same bytes on every run.
pack_tar() {
    local parent="$1" name="$2" archive="$3"
    tar --sort=name --mtime="@${SOURCE_DATE_EPOCH}" --owner=0 --group=0 --numeric-owner --format=gnu \
        -C "${parent}" -cf - "${name}" | gzip -9n > "${archive}"
}

pack_zip() {
    local parent="$1" name="$2" archive="$3"
    rm -f "${archive}"
    # zip stores local times; -X leaves out the owners and the extra Unix times.
    (cd "${parent}" && find "${name}" | LC_ALL=C sort | TZ=UTC zip -q -X -9 -@ "${archive}")
}

make_linux_archive() {
    local name="${PACKAGE}-${VERSION}-linux-x86_64"
    local stage="${WORK_DIR}/linux/${name}"
    echo "==> Packing ${name}.tar.gz"
    stage_linux_formats "${stage}/VST3" "${stage}/LV2" "${stage}/CLAP" "${stage}/Standalone/${PACKAGE}" "${stage}/VST3 Presets"
    fill_in "${PACKAGING_DIR}/archives/linux-README.txt" > "${stage}/README.txt"
    cp LICENSE "${stage}/LICENSE.txt"
    clap_notices "${stage}/Third-party licences"
    cp CHANGELOG.md "${stage}/"
    normalise_tree "${stage}" "${stage}/Standalone/${PACKAGE}"
    pack_tar "${WORK_DIR}/linux" "${name}" "${OUT_DIR}/${name}.tar.gz"
}

make_windows_archive() {
    local name="${PACKAGE}-${VERSION}-windows-x86_64"
    local stage="${WORK_DIR}/windows/${name}" bundle="${WINDOWS_DELIVERABLE}/Trevask Ping Pong.vst3"
    [ -d "${bundle}" ] || fail "no Windows bundle at ${bundle}; run scripts/build-windows.sh first"
    echo "==> Packing ${name}.zip"
    mkdir -p "${stage}/Presets"
    # scripts/build-windows.sh has stripped the module already.
    cp -R "${WINDOWS_DELIVERABLE}/." "${stage}/"
    # The presets are the same files on every system; the Linux build makes them.
    cp "${VST3_PRESETS_DIR}/"*.vstpreset "${stage}/Presets/"
    # CRLF line ends, so that older Notepads show the lines of the text a user opens first.
    fill_in "${PACKAGING_DIR}/archives/windows-README.txt" | sed 's/$/\r/' > "${stage}/README.txt"
    cp LICENSE "${stage}/LICENSE.txt"
    cp CHANGELOG.md "${stage}/"
    normalise_tree "${stage}"
    pack_zip "${WORK_DIR}/windows" "${name}" "${OUT_DIR}/${name}.zip"
}

for kind in "${KINDS[@]}"; do
    case "${kind}" in
        deb) make_deb ;;
        linux) make_linux_archive ;;
        windows) make_windows_archive ;;
    esac
done

echo "==> In ${OUT_DIR}:"
for file in "${OUT_DIR}"/*.deb "${OUT_DIR}"/*.tar.gz "${OUT_DIR}"/*.zip; do
    [ ! -f "${file}" ] || echo "    $(stat -c %s "${file}")  $(basename "${file}")"
done
