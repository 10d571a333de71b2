#!/usr/bin/env bash
# Installs what is missing, builds every format in Release, installs the plug-ins for the
# current user and renders the demo phrase through the plug-in.
#   ./build.sh             Linux VST3, LV2, CLAP and Standalone
#   ./build.sh --windows   also the Windows x86-64 VST3 bundle and CLAP (cross-built with MinGW-w64)
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"
cd "${ROOT_DIR}"

BUILD_WINDOWS=0
for argument in "$@"; do
    case "${argument}" in
        --windows) BUILD_WINDOWS=1 ;;
        *) echo "usage: ./build.sh [--windows]" >&2; exit 2 ;;
    esac
done

install_packages "${BUILD_PACKAGES[@]}"

configure_build "${BUILD_DIR}"
cmake --build "${BUILD_DIR}" --parallel "$(jobs)" \
    --target TrevaskPingPong_All TrevaskPingPong_CLAP TrevaskFactoryPresets trevask-render trevask-demo-phrase

echo "==> Installing the plug-ins"
mkdir -p "${HOME}/.vst3" "${HOME}/.lv2" "${HOME}/.clap"
rm -rf "${HOME}/.vst3/Trevask Ping Pong.vst3" "${HOME}/.lv2/Trevask Ping Pong.lv2"
cp -R "${VST3_BUNDLE}" "${HOME}/.vst3/"
cp -R "${LV2_BUNDLE}" "${HOME}/.lv2/"
# CLAP hosts on Linux look in ~/.clap; on Linux a .clap is a single file
cp "${CLAP_FILE}" "${HOME}/.clap/"

# The factory presets go where VST3 hosts on Linux look for a plug-in's presets: by maker and
# plug-in name (the LV2 ones travel inside the bundle).
VST3_PRESETS="${HOME}/.vst3/presets/Nolvane/Trevask Ping Pong"
mkdir -p "${VST3_PRESETS}"
cp "$(dirname "${VST3_BUNDLE}")/presets/"*.vstpreset "${VST3_PRESETS}/"

echo "==> Rendering the demo phrase"
DEMO_DIR="${BUILD_DIR}/demo"
mkdir -p "${DEMO_DIR}"
"${BUILD_DIR}/tools/trevask-demo-phrase" "${DEMO_DIR}/demo-phrase.wav"
"${BUILD_DIR}/tools/trevask-render" "${DEMO_DIR}/demo-phrase.wav" "${DEMO_DIR}/demo-default.wav" >/dev/null
"${BUILD_DIR}/tools/trevask-render" "${DEMO_DIR}/demo-phrase.wav" "${DEMO_DIR}/demo-sync-120bpm.wav" \
    --set sync=1 --bpm 120 >/dev/null

if [ "${BUILD_WINDOWS}" -eq 1 ]; then
    "${ROOT_DIR}/scripts/build-windows.sh"
fi

cat <<SUMMARY

Trevask Ping Pong is built.
  VST3:        ${HOME}/.vst3/Trevask Ping Pong.vst3
  Presets:     ${VST3_PRESETS}
  LV2:         ${HOME}/.lv2/Trevask Ping Pong.lv2
  CLAP:        ${HOME}/.clap/Trevask Ping Pong.clap
  Standalone:  ${STANDALONE_APP}
  Renderer:    ${BUILD_DIR}/tools/trevask-render
  Demo input:  ${DEMO_DIR}/demo-phrase.wav
  Rendered:    ${DEMO_DIR}/demo-default.wav
               ${DEMO_DIR}/demo-sync-120bpm.wav
SUMMARY
