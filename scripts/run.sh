#!/usr/bin/env bash
# Builds Parlane (release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

export CCACHE_DIR="${CCACHE_DIR:-$PWD/build/.ccache}"
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

exec build/release/src/parlane "$@"
