#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets with clang (AddressSanitizer, UBSan, libFuzzer) and runs each on
# its seed corpus for a fixed number of executions.
#   fuzz/run.sh [RUNS] [libFuzzer options...]     RUNS defaults to 100000
# With -jobs=N -workers=N among the options, each of the N jobs makes RUNS executions.
# PICORAN_FUZZ_BUILD names the build folder (default build/fuzz). New inputs the fuzzers
# find stay in that folder's corpus/, crashes are written next to it as crash-*.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-100000}
shift $(($# > 0 ? 1 : 0))
build=${PICORAN_FUZZ_BUILD:-build/fuzz}
targets=(facefile settings facelist imedictionary handover facetext)

cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" --target fuzzers

for target in "${targets[@]}"; do
    mkdir -p "$build/corpus/$target"
    cp fuzz/corpus/"$target"/* "$build/corpus/$target/"
done
# The seeds written by the program itself are made fresh, so they follow the writers.
"$build/fuzz/fuzz_seeds" "$build/corpus/facefile" "$build/corpus/settings"

# Qt and iconv allocate much and have no frame pointers: short allocation stacks, no fill
# of new blocks and a small quarantine make the runs several times faster and keep their
# memory flat. Saved files are synced to disk on every commit, which costs little in /dev/shm.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:quarantine_size_mb=16:malloc_context_size=2:max_malloc_fill_size=0}
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=${TMPDIR:-/dev/shm}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for target in "${targets[@]}"; do
    echo "== fuzz_$target: $runs runs"
    # Long enough for an item past the face file's byte limit.
    "$build/fuzz/fuzz_$target" -runs="$runs" -max_len=12000 -print_final_stats=1 \
        -artifact_prefix="$build/crash-$target-" "$@" "$build/corpus/$target"
done
