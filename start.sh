#!/bin/sh
# Installs what is missing, builds, creates the demo installation (demo/) and starts the program on it.
# Without a display the program runs on a virtual display, a screenshot is saved, and the script ends.
# Options are passed to the program (for example --manage for the project management path).
set -e
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target korvath
HOME_DIR="$(pwd)/demo"
if [ ! -f "$HOME_DIR/db/da.db" ]; then
    ./build/src/app/korvath --home "$HOME_DIR" --make-demo
fi
if [ -n "$DISPLAY" ] || [ -n "$WAYLAND_DISPLAY" ]; then
    exec ./build/src/app/korvath --home "$HOME_DIR" "$@"
fi
SHOT="$(pwd)/demo/screenshot.png"
echo "No display: running on a virtual display (Xvfb)."
N=97
while [ -e "/tmp/.X11-unix/X$N" ] || [ -e "/tmp/.X$N-lock" ]; do N=$((N + 1)); done
Xvfb ":$N" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
trap 'kill $XVFB_PID 2>/dev/null || true' EXIT
sleep 1
DISPLAY=":$N" ./build/src/app/korvath --home "$HOME_DIR" --screenshot "$SHOT" --quit-after 9000 "$@" || true
if [ -f "$SHOT" ]; then
    echo "Screenshot saved: $SHOT"
else
    echo "No screenshot was taken." >&2
fi
