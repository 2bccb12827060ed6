#!/usr/bin/env bash
# Installs what is missing, builds every target and runs every test.
# PICORAN_SANITIZE=1 builds and runs the suite under AddressSanitizer and UBSan instead.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
build=build/test
flags=()
if [ "${PICORAN_SANITIZE:-0}" = 1 ]; then
    build=build/sanitize
    flags+=(-DPICORAN_SANITIZE=ON)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}"
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
