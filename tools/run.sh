#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds a release build and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build build/release --target picoran
exec build/release/src/app/picoran "$@"
