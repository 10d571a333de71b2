#!/usr/bin/env bash
# Proves the Windows x86-64 VST3 bundle under Wine against the Linux build of the same sources:
# its exports and imports, version resource, identity and parameters, a processed impulse, the
# saved state in both directions, the editor window (with a screenshot), and Steinberg's VST3
# validator built for Windows (from ../shared/validators; skipped, saying so, where it is absent).
#   scripts/test-windows.sh RESULTS_DIR
# Writes RESULTS_DIR/windows.xml (GoogleTest XML, one test case per check) and exits non-zero
# when any check fails. Builds whatever is missing first.
set -euo pipefail
source "$(dirname "$0")/common.sh"

INSIDE=0
if [ "${1:-}" = "--inside" ]; then
    INSIDE=1
    shift
fi
if [ "$#" -ne 1 ]; then
    echo "usage: scripts/test-windows.sh RESULTS_DIR" >&2
    exit 2
fi

mkdir -p "$1"
RESULTS_DIR="$(cd "$1" && pwd)"
WORK_DIR="${RESULTS_DIR}/windows"
MINGW_TRIPLE=x86_64-w64-mingw32
WINDOWS_BUNDLE="${ROOT_DIR}/build-windows/deliverable/Trevask Ping Pong.vst3"
WINDOWS_MODULE="${WINDOWS_BUNDLE}/Contents/x86_64-win/Trevask Ping Pong.vst3"
WINDOWS_HOST="${ROOT_DIR}/build-windows-host/TrevaskWindowsHost_artefacts/Release/TrevaskWindowsHost.exe"
LINUX_HOST_BUILD_DIR="${ROOT_DIR}/build-windows-hostlinux"
LINUX_HOST="${LINUX_HOST_BUILD_DIR}/TrevaskWindowsHost_artefacts/Release/TrevaskWindowsHost"
LINUX_RENDER="${BUILD_DIR}/tools/trevask-render"
export WINEPREFIX="${ROOT_DIR}/build-windows-wine"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="   # no Mono or Gecko prompts in a headless prefix

# ------------------------------------------------------------------------------------------------
# Outside the display session: build what is missing, then rerun inside one xvfb-run, since every
# Wine command of a run has to share the display it started with.

prepare_and_rerun() {
    SECONDS=0
    install_packages wine wine64 xvfb xauth imagemagick binutils-mingw-w64-x86-64

    echo "==> [${SECONDS} s] Windows bundle and host"
    "${ROOT_DIR}/scripts/build-windows.sh" --with-host

    echo "==> [${SECONDS} s] Linux bundle and renderer"
    if [ ! -f "${VST3_BUNDLE}/Contents/x86_64-linux/Trevask Ping Pong.so" ] || [ ! -x "${LINUX_RENDER}" ]; then
        configure_build "${BUILD_DIR}"
        nice -n 10 cmake --build "${BUILD_DIR}" --parallel "$(jobs)" --target TrevaskPingPong_VST3 trevask-render
    fi

    echo "==> [${SECONDS} s] Linux .clap and the native CLAP test host"
    build_linux_clap_host

    echo "==> [${SECONDS} s] Linux build of the host"
    if [ ! -f "${LINUX_HOST_BUILD_DIR}/build.ninja" ]; then
        cmake -S "${ROOT_DIR}/tools/WindowsHost" -B "${LINUX_HOST_BUILD_DIR}" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    fi
    nice -n 10 cmake --build "${LINUX_HOST_BUILD_DIR}" --parallel "$(jobs)"

    echo "==> [${SECONDS} s] Checks under Wine"
    local status=0
    xvfb-run -a -s "-screen 0 1280x1024x24" bash "${BASH_SOURCE[0]}" --inside "${RESULTS_DIR}" || status=$?
    echo "==> [${SECONDS} s] Windows stage finished"
    return "${status}"
}

# ------------------------------------------------------------------------------------------------
# Inside the display session.

source "${ROOT_DIR}/scripts/check-report.sh"
source "${ROOT_DIR}/tests/hosts/validators.sh"
source "${ROOT_DIR}/scripts/windows-clap.sh"

windows_path() {
    local path="$1"
    echo "Z:${path//\//\\}"
}

# Runs the Windows host under Wine with Unix paths turned into Wine's Z: paths.
run_windows_host() {
    local arguments=() argument
    for argument in "$@"; do
        if [[ "${argument}" == /* ]]; then
            arguments+=("$(windows_path "${argument}")")
        else
            arguments+=("${argument}")
        fi
    done
    timeout 300 wine "${WINDOWS_HOST}" "${arguments[@]}" | tr -d '\r'
}

run_linux_host() {
    timeout 300 "${LINUX_HOST}" "$@"
}

check_exports() {
    local exports
    exports=$("${MINGW_TRIPLE}-objdump" -p "${WINDOWS_MODULE}" |
              sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | grep -o '[A-Za-z_][A-Za-z0-9_]*$' | grep -v '^Table$' | sort | tr '\n' ' ') || true
    if [ "${exports}" = "ExitDll GetPluginFactory InitDll " ]; then
        record "ExportsExactlyTheVst3EntryPoints" ""
    else
        record "ExportsExactlyTheVst3EntryPoints" "exports are: ${exports}"
    fi
}

# Everything a stock Windows installation provides; the MinGW runtime and the image and
# compression libraries must be linked in, not imported.
SYSTEM_DLLS=" advapi32.dll comctl32.dll comdlg32.dll d2d1.dll dwrite.dll dxgi.dll gdi32.dll imm32.dll kernel32.dll
 msvcrt.dll ole32.dll oleaut32.dll opengl32.dll rpcrt4.dll shell32.dll shlwapi.dll user32.dll uuid.dll version.dll
 winmm.dll wininet.dll winspool.drv ws2_32.dll wsock32.dll dwmapi.dll uxtheme.dll "

check_imports() {
    local imports unexpected="" dll
    local system_dlls=" $(echo ${SYSTEM_DLLS}) "
    imports=$("${MINGW_TRIPLE}-objdump" -p "${WINDOWS_MODULE}" | sed -n 's/^\s*DLL Name: //p' | tr '[:upper:]' '[:lower:]')
    for dll in ${imports}; do
        [[ "${system_dlls}" == *" ${dll} "* ]] || [[ "${dll}" == api-ms-win-* ]] || unexpected+="${dll} "
    done
    if [ -z "${imports}" ]; then
        record "ImportsOnlySystemLibraries" "objdump found no imports at all"
    elif [ -n "${unexpected}" ]; then
        record "ImportsOnlySystemLibraries" "imports non-system DLLs: ${unexpected}"
    else
        record "ImportsOnlySystemLibraries" ""
    fi
    echo "    imports: $(echo ${imports})"
}

# The text fields of the version resource, as UTF-16 strings in the module.
check_version_strings() {
    local strings missing="" pair
    strings=$(strings -el "${WINDOWS_MODULE}" | tr '\n' '|')
    for pair in "CompanyName|Nolvane" "FileDescription|Trevask Ping Pong" "ProductName|Trevask Ping Pong" \
                "FileVersion|1.0.0" "ProductVersion|1.0.0"; do
        [[ "${strings}" == *"|${pair}|"* ]] || missing+="${pair%%|*}=${pair#*|} "
    done
    if [ -z "${missing}" ]; then
        record "VersionResourceTexts" ""
    else
        record "VersionResourceTexts" "missing or different: ${missing}"
    fi
}

field() {
    sed -n "s/^$1: //p" <<< "$2" | head -n 1
}

check_identity() {
    local windows_info linux_info
    if ! windows_info=$(run_windows_host info "${WINDOWS_BUNDLE}" 2>&1); then
        record "LoadsUnderWine" "the host could not load the bundle: ${windows_info}"
        return
    fi
    record "LoadsUnderWine" ""
    echo "${windows_info}" > "${WORK_DIR}/info-windows.txt"

    local expected actual failures=""
    while IFS='=' read -r key expected; do
        actual=$(field "${key}" "${windows_info}")
        [ "${actual}" = "${expected}" ] || failures+="${key} is '${actual}', expected '${expected}'; "
    done <<'TABLE'
name=Trevask Ping Pong
vendor=Nolvane
version=1.0.0
category=Fx|Delay
format=VST3
instrument=no
inputs=2
outputs=2
midi input=yes
midi output=yes
editor=yes
module version=1.0.0.0
TABLE
    record "IdentityUnderWine" "${failures}"

    local names
    # The plug-in's nine come first; its own "bypass" is the one the host sees as its bypass.
    names=$(sed -n 's/^parameter [0-9]*: .* name=\([^ ]*\) .*/\1/p' <<< "${windows_info}" | head -n 9 | tr '\n' ' ')
    if [ "${names}" = "Balance Delay Feedback Lfo Frequency Mix Sync Bypass Presets " ]; then
        record "NineParametersInOrder" ""
    else
        record "NineParametersInOrder" "parameters are: ${names}"
    fi

    linux_info=$(run_linux_host info "${VST3_BUNDLE}" 2>&1) || true
    echo "${linux_info}" > "${WORK_DIR}/info-linux.txt"
    local parameter_lines='^(parameter |midi controller parameters: )'
    if [ "$(grep -E "${parameter_lines}" <<< "${windows_info}")" = "$(grep -E "${parameter_lines}" <<< "${linux_info}")" ] &&
       grep -q '^parameter 8: ' <<< "${linux_info}"; then
        record "ParameterIdsDefaultsAndStepsMatchLinux" ""
    else
        record "ParameterIdsDefaultsAndStepsMatchLinux" \
               "$(diff <(grep -E "${parameter_lines}" <<< "${linux_info}") <(grep -E "${parameter_lines}" <<< "${windows_info}") | tr '\n' ' ')"
    fi
}

# Each case: name, block size, then the settings as ID=VALUE (real-world value for the Linux
# renderer) and ID=NORMALISED (for the hosts) pairs. Values are exact in binary so that both
# sides set the same float.
PROCESS_CASES=(
    "DefaultSettings|512||"
    "ShortDelayHighFeedback|256|delay=0.25 feedback=0.45 mix=0.75 frequency=2.5|delay=0.125 feedback=0.5 mix=0.75 frequency=0.5"
    "EnvelopeDrivenToneOddBlocks|333|lfo=1 balance=0.25 delay=0.5|lfo=1 balance=0.25 delay=0.25"
    "TempoSyncAt120Bpm|512|sync=1 delay=0.4|sync=1 delay=0.2"
    "Bypassed|512|bypass=1|bypass=1"
)

check_processing() {
    local impulse="${WORK_DIR}/impulse.wav"
    if ! run_linux_host impulse "${impulse}" 48000 3 >/dev/null; then
        record "ImpulseInput" "the Linux host could not write ${impulse}"
        return
    fi

    local entry name block linux_settings windows_settings setting
    for entry in "${PROCESS_CASES[@]}"; do
        IFS='|' read -r name block linux_settings windows_settings <<< "${entry}"
        local linux_out="${WORK_DIR}/${name}-linux.wav" windows_out="${WORK_DIR}/${name}-windows.wav"
        local linux_arguments=() windows_arguments=()
        for setting in ${linux_settings}; do linux_arguments+=(--set "${setting}"); done
        for setting in ${windows_settings}; do windows_arguments+=(--set "${setting}"); done

        local output
        if ! output=$("${LINUX_RENDER}" "${impulse}" "${linux_out}" --block "${block}" --bpm 120 --tail 0 \
                      ${linux_arguments[@]+"${linux_arguments[@]}"} 2>&1); then
            record "ImpulseMatchesLinux_${name}" "Linux render failed: ${output}"
            continue
        fi
        if ! output=$(run_windows_host process "${WINDOWS_BUNDLE}" "${impulse}" "${windows_out}" --block "${block}" --bpm 120 \
                      ${windows_arguments[@]+"${windows_arguments[@]}"} 2>&1); then
            record "ImpulseMatchesLinux_${name}" "Wine render failed: ${output}"
            continue
        fi
        # Within the tolerance the engine keeps to the recipe: where sinf's rounding of the LFO is in
        # doubt, each build asks its own C library, and Windows' sinf rounds a few of those samples
        # the other way from glibc's (differences of a few 1e-6 after three seconds of echoes).
        if output=$(run_linux_host compare "${windows_out}" "${linux_out}" 1e-5 2>&1); then
            record "ImpulseMatchesLinux_${name}" ""
        else
            record "ImpulseMatchesLinux_${name}" "${output}"
        fi
        echo "    ${output}"
    done
}

STATE_SETTINGS=(--set delay=0.375 --set feedback=0.25 --set lfo=0.125 --set sync=1 --set presets=0.5)

check_state() {
    local output
    local windows_saved="${WORK_DIR}/saved-windows.state" linux_saved="${WORK_DIR}/saved-linux.state"
    local linux_default="${WORK_DIR}/default-linux.state"
    local restored_on_linux="${WORK_DIR}/restored-on-linux.state" restored_on_windows="${WORK_DIR}/restored-on-windows.state"

    if ! output=$(run_windows_host save "${WINDOWS_BUNDLE}" "${windows_saved}" "${STATE_SETTINGS[@]}" 2>&1) ||
       ! output=$(run_linux_host save "${VST3_BUNDLE}" "${linux_saved}" "${STATE_SETTINGS[@]}" 2>&1) ||
       ! output=$(run_linux_host save "${VST3_BUNDLE}" "${linux_default}" 2>&1); then
        record "StateSavedIdenticallyOnBothPlatforms" "saving failed: ${output}"
        return
    fi

    # A state that ignored the settings would make the comparisons below trivially true.
    if cmp -s "${linux_saved}" "${linux_default}"; then
        record "StateSavedIdenticallyOnBothPlatforms" "the settings did not change the saved state"
    elif cmp -s "${windows_saved}" "${linux_saved}"; then
        record "StateSavedIdenticallyOnBothPlatforms" ""
    else
        record "StateSavedIdenticallyOnBothPlatforms" "the Wine and Linux states differ: $(cmp "${windows_saved}" "${linux_saved}" 2>&1)"
    fi

    if output=$(run_linux_host restore "${VST3_BUNDLE}" "${windows_saved}" "${restored_on_linux}" 2>&1) &&
       cmp -s "${windows_saved}" "${restored_on_linux}"; then
        record "StateFromWineRestoresOnLinux" ""
    else
        record "StateFromWineRestoresOnLinux" "${output} $(cmp "${windows_saved}" "${restored_on_linux}" 2>&1)"
    fi

    if output=$(run_windows_host restore "${WINDOWS_BUNDLE}" "${linux_saved}" "${restored_on_windows}" 2>&1) &&
       cmp -s "${linux_saved}" "${restored_on_windows}"; then
        record "StateFromLinuxRestoresUnderWine" ""
    else
        record "StateFromLinuxRestoresUnderWine" "${output} $(cmp "${linux_saved}" "${restored_on_windows}" 2>&1)"
    fi
}

check_editor() {
    local log="${WORK_DIR}/editor.log" screen="${WORK_DIR}/screen.png" shot="${RESULTS_DIR}/windows-editor.png"
    rm -f "${log}" "${shot}"
    # Straight to the file: a pipe would hold the host's report back until it exits.
    timeout 300 wine "${WINDOWS_HOST}" editor "$(windows_path "${WINDOWS_BUNDLE}")" 10 > "${log}" 2>&1 &
    local host=$!

    # Waits for the host to report the window (or to give up), not for a fixed time.
    local attempt
    for attempt in $(seq 1 120); do
        grep -q '^editor: ' "${log}" 2>/dev/null && break
        kill -0 "${host}" 2>/dev/null || break
        sleep 0.5
    done

    local line width height x y
    line=$(tr -d '\r' < "${log}" | grep -m1 '^editor: ' || true)
    if [[ "${line}" =~ ^editor:\ ([0-9]+)x([0-9]+)\ at\ (-?[0-9]+),(-?[0-9]+) ]]; then
        width="${BASH_REMATCH[1]}" height="${BASH_REMATCH[2]}" x="${BASH_REMATCH[3]}" y="${BASH_REMATCH[4]}"
        sleep 2   # a few animation frames, so the capture shows a painted window
        import -window root "${screen}" && convert "${screen}" -crop "${width}x${height}+${x}+${y}" +repage "${shot}" || true
    fi

    local status=0
    wait "${host}" || status=$?

    if [ -z "${line}" ]; then
        record "EditorOpensUnderWine" "no editor window: $(tr '\n' ' ' < "${log}")"
        return
    fi
    if [ "${width}x${height}" = "640x480" ] && [ "${status}" -eq 0 ]; then
        record "EditorOpensUnderWine" ""
    else
        record "EditorOpensUnderWine" "editor ${width}x${height}, host exit status ${status}"
    fi

    # A blank capture means the window was not painted where the host said it was.
    local colours
    colours=$(identify -format '%k' "${shot}" 2>/dev/null || echo 0)
    if [ "$(identify -format '%wx%h' "${shot}" 2>/dev/null)" = "640x480" ] && [ "${colours}" -gt 16 ]; then
        cp "${shot}" "${ROOT_DIR}/docs/windows-editor.png"
        record "EditorScreenshotShowsThePaintedWindow" ""
    else
        record "EditorScreenshotShowsThePaintedWindow" "capture has ${colours} colours"
    fi
}

# Steinberg's validator, built for Windows, on the Windows bundle: the tests the hosts stage runs
# on the Linux bundle, with the plug-in in the environment a Windows host gives it.
check_validator() {
    local validator="${VALIDATORS_DIR}/win64/validator.exe"
    skipped_without_validators Vst3ValidatorUnderWine && return
    if [ ! -f "${validator}" ]; then
        skip Vst3ValidatorUnderWine "no Windows validator at ${validator}"
        return
    fi
    local log="${WORK_DIR}/vst3-validator.txt" settings="${WORK_DIR}/settings" status=0
    mkdir -p "${settings}"
    # -e runs the extensive tests too; Wine's console ends each line with \r.
    TREVASK_SETTINGS_DIR="$(windows_path "${settings}")" timeout 900 \
        wine "${validator}" -e "$(windows_path "${WINDOWS_BUNDLE}")" 2>&1 | tr -d '\r' > "${log}" || status=$?
    record_vst3validator Vst3ValidatorUnderWine "${log}" "${status}"
}

run_checks() {
    rm -rf "${WORK_DIR}"
    mkdir -p "${WORK_DIR}"
    SECONDS=0

    if [ ! -f "${WINEPREFIX}/system.reg" ]; then
        echo "==> Creating the Wine prefix ${WINEPREFIX}"
        wineboot --init >/dev/null 2>&1 || true
        wineserver -w
    fi

    check_exports
    check_imports
    check_version_strings
    check_identity
    check_processing
    check_state
    check_editor
    check_validator
    check_clap

    wineserver -w
    echo "==> [${SECONDS} s] checks done"
    write_report "${RESULTS_DIR}/windows.xml" WindowsBundleUnderWine
}

if [ "${INSIDE}" -eq 1 ]; then
    run_checks
else
    prepare_and_rerun
fi
