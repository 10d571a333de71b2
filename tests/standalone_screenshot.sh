#!/usr/bin/env bash
# Starts the Standalone app on a virtual X display, photographs the screen once its window is up,
# and fails when the window does not appear or the picture is blank.
#
#   tests/standalone_screenshot.sh <Standalone binary> [screenshot.png]
#
# Needs xvfb-run (xvfb), xwininfo (x11-utils) and import/convert (imagemagick).
set -euo pipefail

app=${1:?usage: $0 <Standalone binary> [screenshot.png]}
output=${2:-$(dirname "$app")/standalone-screenshot.png}
windowName="Trevask Ping Pong"

if [[ ! -x "$app" ]]; then
    echo "not an executable: $app" >&2
    exit 1
fi

# Re-run inside a fresh virtual display; -a picks a free display number.
if [[ -z "${TREVASK_SCREENSHOT_DISPLAY:-}" ]]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" env TREVASK_SCREENSHOT_DISPLAY=1 "$0" "$app" "$output"
fi

# The app stores its audio settings under $HOME; keep the user's own out of it.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

HOME="$scratch" "$app" >"$scratch/app.log" 2>&1 &
appPid=$!

stopApp()
{
    kill "$appPid" 2>/dev/null || true
    wait "$appPid" 2>/dev/null || true
}
trap 'stopApp; rm -rf "$scratch"' EXIT

windowId=""
for _ in $(seq 1 120); do
    if ! kill -0 "$appPid" 2>/dev/null; then
        echo "the app exited before showing its window:" >&2
        cat "$scratch/app.log" >&2
        exit 1
    fi

    windowId=$(xwininfo -root -tree | awk -v name="\"$windowName\"" 'index($0, name) { print $1; exit }')
    [[ -n "$windowId" ]] && break
    sleep 0.5
done

if [[ -z "$windowId" ]]; then
    echo "no window named \"$windowName\" appeared" >&2
    exit 1
fi

# Let the first frames of the animation and the captions reach the screen.
sleep 3

mkdir -p "$(dirname "$output")"
import -window root "$output"

colours=$(convert "$output" -format '%k' info:)
deviation=$(convert "$output" -colorspace Gray -format '%[fx:standard_deviation]' info:)

if (( colours < 32 )) || awk -v d="$deviation" 'BEGIN { exit !(d < 0.02) }'; then
    echo "the screenshot looks blank ($colours colours, deviation $deviation): $output" >&2
    exit 1
fi

echo "window $windowId shown; screenshot with $colours colours saved to $output"
