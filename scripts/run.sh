#!/usr/bin/env bash
# Builds Parlane (release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

build=build/release
export CCACHE_DIR="${CCACHE_DIR:-$PWD/build/.ccache}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DPARLANE_TESTS=OFF -DPARLANE_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target parlane

exec "$build/src/parlane" "$@"
