#!/usr/bin/env bash
# Builds the program and starts it (the README's run command).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build_dir=${VORN_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" -j2 --target vorn vorn-cli
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "vorn: no display to show the window on (set DISPLAY, or start it under xvfb-run)." >&2
    exit 1
fi
exec "$build_dir/src/main/vorn" "$@"
