#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test headless. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"

tools/installer-dependances.sh

build=${QUILLMARE_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600
