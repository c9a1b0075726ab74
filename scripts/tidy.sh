#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over the project's sources, or over the files
# given, with the compile commands of a configured build folder (VORN_BUILD_DIR, default build/;
# configured here when it has none yet). Prints the findings and a count per check; exits 1
# when there are findings.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-tidy >/dev/null; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo apt-get install -y -qq clang-tidy >/dev/null
fi
build_dir=${VORN_BUILD_DIR:-build}
if [ ! -f "$build_dir/compile_commands.json" ]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_BUILD_TESTS=ON \
        >/dev/null
fi
# Qt's generated sources (moc, uic) must exist for the sources that include them.
cmake --build "$build_dir" -j2 --target autogen >/dev/null
if [ $# -gt 0 ]; then
    files=("$@")
else
    mapfile -t files < <(git ls-files 'src/*.cpp' 'tests/*.cpp' 'tools/*.cpp')
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Two at a time, as the machine has two cores; each file's findings stay together.
printf '%s\n' "${files[@]}" |
    xargs -P 2 -I{} sh -c 'clang-tidy -p "$0" --quiet "$1" 2>/dev/null' "$build_dir" {} |
    tee "$log"
# A header's finding is reported once per source including it; count each place once.
echo "--- findings by check"
grep -E 'warning: .* \[[a-z0-9.,-]+\]$' "$log" | sort -u | sed -E 's/.*\[([^]]+)\]$/\1/' |
    sort | uniq -c | sort -rn || true
! grep -q 'warning: ' "$log"
