#!/usr/bin/env bash
# Builds the benchmarks in build-bench (Release) and runs every one of them: each executable named
# bench_* under build-bench/bench/, with its wall time. Each prints its own figure, its comparison
# partner's and their ratio.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build_dir=${VORN_BENCH_BUILD_DIR:-build-bench}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORN_BUILD_BENCH=ON \
    -DVORN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build_dir" -j2
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
status=0
while IFS= read -r exe; do
    echo "== $(basename "$exe")"
    started=$SECONDS
    "$exe" || status=1
    echo "($((SECONDS - started)) s)"
done < <(find "$build_dir/bench" -type f -name 'bench_*' -perm -u+x | sort)
exit $status
