#!/usr/bin/env bash
# Saves PNG pictures of the program's windows: the main window with a data browser and a SQL
# editor open, the data browser at its default size on every tab of the sample database with a
# selection, its Script Options window, the fill factor and table privileges dialogs, the SQL
# editor with a result in the grid, a cell of it being edited, the refusal to edit a join's
# result, the result as an HTML page, its parameters dialog and a long statement running with
# its Cancel, the connect dialog, the registration dialog, every Options page, the About box,
# a property pane with a selection on each tab, the connection builder for Azure SQL Database and
# (in a build with the tests) the data browser on an Azure SQL Database stand-in. Runs on the
# offscreen platform against a fresh sandbox in a temporary settings folder, so it needs no
# display and leaves the user's settings alone.
# Usage: tools/screenshots.sh [output folder]   (default: /tmp/vorn-screens)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-/tmp/vorn-screens}
build_dir=${VORN_BUILD_DIR:-build}
if [ -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S . -B "$build_dir" >/dev/null # keeps the folder's own build type
else
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build_dir" -j2 --target vorn_screenshots
mkdir -p "$out"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
QT_QPA_PLATFORM=offscreen VORN_HOME="$home" "$build_dir/tools/vorn_screenshots" "$out"
