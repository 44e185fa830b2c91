#!/usr/bin/env bash
# Builds Parlane (release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

# The compiler cache lives outside the checkout (see scripts/test.sh).
source scripts/cache.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

exec build/release/src/parlane "$@"
