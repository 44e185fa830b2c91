#!/usr/bin/env bash
# Builds Parlane's tests with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang, so the same build makes the libFuzzer targets), runs every fuzz
# target briefly over its seed corpus, then runs the test suite. The same
# build compiles the benchmarks' sources, optimised and without the
# sanitizers, so they keep compiling; the "bench" preset builds and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

build=build/test
jobs=$(nproc)
# The compiler cache lives outside the checkout, shared by every checkout of
# this user (ccache keys on the compiler, its flags and the preprocessed
# source, so checkouts never mix their objects).
source scripts/cache.sh

cmake --preset test >/dev/null
cmake --build --preset test -j "$jobs"

# Fuzz targets: a few seconds each over their seed corpus.
fuzz_seconds="${PARLANE_FUZZ_SECONDS:-2}"
if [ -s "$build/fuzzers.txt" ]; then
  mkdir -p "$build/fuzz-findings"
  while read -r target; do
    [ -n "$target" ] || continue
    corpus="fuzz/corpus/$target"
    work="$build/fuzz-work/$target"
    mkdir -p "$work"
    echo "fuzz: $target (${fuzz_seconds}s)"
    if ! "$build/fuzz/$target" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
         -artifact_prefix="$build/fuzz-findings/$target-" "$work" $( [ -d "$corpus" ] && echo "$corpus" ) \
         >"$build/fuzz-work/$target.log" 2>&1; then
      tail -n 60 "$build/fuzz-work/$target.log"
      echo "fuzz: $target FAILED"
      exit 1
    fi
  done < "$build/fuzzers.txt"
fi

ctest --preset test -j "$jobs"
