#!/usr/bin/env bash
# Builds Parlane's tests with AddressSanitizer and UndefinedBehaviorSanitizer
# (the tests' own code with AddressSanitizer only; clang, so the same build
# makes the libFuzzer targets), then runs the test
# suite, in which every fuzz target runs briefly over its seed corpus
# (fuzz.<target>). The same build compiles the benchmarks' sources, without
# the sanitizers, so they keep compiling; the "bench" preset builds and runs
# them.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

jobs=$(nproc)
# The compiler cache lives outside the checkout, shared by every checkout of
# this user (ccache keys on the compiler, its flags and the preprocessed
# source, and the build has it compile that very text, so checkouts never mix
# their objects, even when a header changes while one of them builds).
source scripts/cache.sh

cmake --preset test >/dev/null
cmake --build --preset test -j "$jobs"

# Two cases more than cores: many cases wait on sockets, child programs and
# timers rather than compute, and with only as many cases as cores the cores
# stood idle while they waited.
ctest --preset test -j "$((jobs + 2))"
