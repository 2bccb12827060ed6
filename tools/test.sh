#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds every target with warnings as errors and runs every test
# (the dev preset), then builds the fuzz targets with clang and runs each briefly on its seeds.
# With CI=true or PICORAN_SANITIZE=1 it then also builds and runs the whole suite under
# AddressSanitizer and UBSan (the sanitize preset). Every option lives in CMakePresets.json.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh

suite() {  # preset
    cmake --preset "$1"
    cmake --build --preset "$1"
    ctest --preset "$1" -j"$(nproc)"
}

suite dev
fuzz/run.sh 1000

if [ "${CI:-}" = true ] || [ "${PICORAN_SANITIZE:-0}" = 1 ]; then
    suite sanitize
fi
