#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs one of them.
#   scripts/fuzz.sh [seconds] [target]      (defaults: 60 seconds, fuzz_tokenizer)
# The corpus grows in build-fuzz/corpus/<target>; a crash leaves its input in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
target=${2:-fuzz_tokenizer}
build_dir=${VORN_FUZZ_BUILD_DIR:-build-fuzz}

scripts/deps.sh
# clang and its fuzzer runtime are needed here only, not by the build or the tests.
for p in clang libclang-rt-dev; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        sudo=(); [ "$(id -u)" -eq 0 ] || sudo=(sudo)
        "${sudo[@]}" apt-get update -qq >/dev/null
        "${sudo[@]}" apt-get install -y -qq --no-install-recommends clang libclang-rt-dev >/dev/null
        break
    fi
done
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORN_BUILD_FUZZ=ON -DVORN_BUILD_TESTS=OFF -DVORN_WERROR=ON >/dev/null
cmake --build "$build_dir" -j2 --target "$target"

corpus="$build_dir/corpus/$target"
mkdir -p "$corpus"
cd "$build_dir"
seeds="../fuzz/seeds/$target"
[ -d "$seeds" ] || seeds=
"./fuzz/$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
    "corpus/$target" $seeds
