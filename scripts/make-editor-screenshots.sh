#!/usr/bin/env bash
# Screenshots of the editor at 100 % and 200 % (a host scale of 2, as a high-density screen gives)
# into docs/editor-100.png and docs/editor-200.png, through the minimal editor host under Xvfb.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "${ROOT_DIR}"

install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"   # Xvfb, and ImageMagick's import for the screenshots
configure_build "${BUILD_DIR}" -DTREVASK_BUILD_BENCH=ON
cmake --build "${BUILD_DIR}" --parallel 2 --target TrevaskEditorHost >/dev/null

SETTINGS_DIR="$(mktemp -d)"
trap 'rm -rf "${SETTINGS_DIR}"' EXIT
export TREVASK_SETTINGS_DIR="${SETTINGS_DIR}"

for scale in 1 2; do
    output="docs/editor-$((scale * 100)).png"
    # The window sits at the screen's top-left corner; the shot is taken 1.5 s in, mid-animation.
    xvfb-run -a -s "-screen 0 1600x1200x24" bash -c \
        '"$0" 3 "$1" & sleep 1.5; import -window root -crop "$2" +repage "$3"; wait' \
        "${BUILD_DIR}/bench/TrevaskEditorHost" "${scale}" "$((640 * scale))x$((480 * scale))+0+0" "${output}"
    echo "wrote ${output}"
done
