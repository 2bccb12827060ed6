#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds every target with warnings as errors and runs every test
# (the dev preset), then builds the fuzz targets with clang and runs each briefly on its seeds.
# With CI=true or PICORAN_SANITIZE=1 it then also builds and runs the whole suite under
# AddressSanitizer and UBSan (the sanitize preset). Every option lives in CMakePresets.json.
# At the end, pass or fail, it prints how long each step took.
set -euo pipefail
cd "$(dirname "$0")/.."

taken=()
current=
started=$SECONDS
step() {  # name command...
    current=$1
    started=$SECONDS
    "${@:2}"
    taken+=("$current $((SECONDS - started)) s")
    current=
}
# shellcheck disable=SC2317  # run by the trap
report() {
    local rc=$?
    [ -z "$current" ] || taken+=("$current failed after $((SECONDS - started)) s")
    local line
    line=$(printf '%s, ' "${taken[@]}")
    echo "test.sh: ${line%, }"
    exit "$rc"
}
trap report EXIT

build() {  # preset
    cmake --preset "$1"
    cmake --build --preset "$1"
}

suite() {  # preset
    step "$1 build" build "$1"
    step "$1 tests" ctest --preset "$1" -j"$(nproc)"
}

step packages tools/deps.sh
suite dev
step fuzz fuzz/run.sh 1000

if [ "${CI:-}" = true ] || [ "${PICORAN_SANITIZE:-0}" = 1 ]; then
    suite sanitize
fi
