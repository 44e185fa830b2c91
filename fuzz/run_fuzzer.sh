#!/usr/bin/env bash
# Runs one fuzz target for a few seconds over its seed corpus, as a case of
# the test suite: ctest runs the targets beside the other tests instead of
# one after another before them.
#   run_fuzzer.sh <fuzzer> <corpus folder> <work folder> <findings folder>
# PARLANE_FUZZ_SECONDS sets how long each target runs (2 s unless set).
# New inputs the run finds go to the work folder; a crash, a leak or a time-
# out leaves its input in the findings folder, prints the end of the log and
# fails the case.
set -u
fuzzer="$1" corpus="$2" work="$3" findings="$4"
name="$(basename "$fuzzer")"
seconds="${PARLANE_FUZZ_SECONDS:-2}"
mkdir -p "$work" "$findings"
log="$work.log"
dirs=("$work")
[ -d "$corpus" ] && dirs+=("$corpus")
echo "fuzz: $name (${seconds}s)"
if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
     -artifact_prefix="$findings/$name-" "${dirs[@]}" >"$log" 2>&1; then
  tail -n 60 "$log"
  echo "fuzz: $name FAILED"
  exit 1
fi
