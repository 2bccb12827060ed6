#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds every target and runs every test, then builds the fuzz
# targets with clang and runs each briefly on its seeds.
# With CI=true or PICORAN_SANITIZE=1 it then also builds and runs the whole suite under
# AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh

suite() {  # build folder, then extra CMake options
    local build=$1
    shift
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$build"
    ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
}

suite build/test
PICORAN_FUZZ_BUILD=build/fuzz fuzz/run.sh 1000

if [ "${CI:-}" = true ] || [ "${PICORAN_SANITIZE:-0}" = 1 ]; then
    # Qt keeps allocations of its own until exit; reporting them as leaks is only noise.
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    # -O1 with line tables only: what the sanitizers need, and a sixth less to compile.
    suite build/sanitize -DPICORAN_SANITIZE=ON "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1"
fi
