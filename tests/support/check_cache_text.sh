#!/usr/bin/env bash
# The compiler cache must store each object under the text that object was
# compiled from. A header edited in one checkout while it builds must never
# reach another checkout that shares the cache through an object stored under
# the key of the text before the edit.
#
# Two identical checkouts share a private cache. While the first compiles, a
# prefix command edits its header between the cache's hashing and the
# compile; the second checkout, unedited, then takes the cached object and
# must still get the value of its own header. The build's own launcher
# settings (read from its rules) are used, and once more without them to show
# that the check sees the fault.
set -euo pipefail
rules="$1/CMakeFiles/rules.ninja"
compiler="$2"
command -v ccache >/dev/null || { echo "ccache is not installed"; exit 1; }
launcher=$(grep -m1 -o 'cmake -E env .*/ccache ' "$rules") || { echo "no ccache launcher in $rules"; exit 1; }
# The environment the launcher sets, less the checkout's own folder.
settings=$(sed -E 's/^cmake -E env //; s# [^ ]*/ccache $##; s/CCACHE_BASEDIR=[^ ]*//' <<<"$launcher")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/edit-then-compile" <<'SH'
#!/usr/bin/env bash
# Stands between the cache and the compiler: the header changes after the
# cache has hashed the text and before the compiler runs.
if [ -n "${EDIT_HEADER:-}" ]; then sed -i 's/return 1;/return 2;/' "$EDIT_HEADER"; fi
exec "$@"
SH
chmod +x "$work/edit-then-compile"

run() { # <label> <settings...>
  local label=$1; shift
  rm -rf "$work/cache" "$work/a" "$work/b"
  for c in a b; do
    mkdir -p "$work/$c"
    printf 'inline int value() { return 1; }\n' >"$work/$c/value.h"
    printf '#include "value.h"\n#include <cstdio>\nint main() { std::printf("%%d\\n", value()); }\n' >"$work/$c/main.cpp"
  done
  (cd "$work/a" && env CCACHE_DIR="$work/cache" CCACHE_PREFIX="$work/edit-then-compile" \
      EDIT_HEADER="$work/a/value.h" "$@" ccache "$compiler" -c main.cpp -o main.o)
  (cd "$work/b" && env CCACHE_DIR="$work/cache" "$@" ccache "$compiler" -c main.cpp -o main.o &&
      "$compiler" main.o -o main)
  local hits
  hits=$(env CCACHE_DIR="$work/cache" ccache --print-stats | awk -F'\t' '$1 ~ /hit/ {s += $2} END {print s+0}')
  [ "$hits" -ge 1 ] || { echo "$label: the second checkout did not take the cached object"; exit 1; }
  "$work/b/main"
}

# shellcheck disable=SC2086
got=$(run "build settings" $settings)
[ "$got" = 1 ] || { echo "With the build's cache settings ($settings) a checkout got an object of another checkout's edited header: it printed $got, its own header says 1"; exit 1; }
# shellcheck disable=SC2086
bare=$(run "plain cache" $(sed 's/CCACHE_NOCPP2=[^ ]*//' <<<"$settings"))
[ "$bare" = 2 ] || { echo "The check did not see the fault without the settings (printed $bare): it checks nothing"; exit 1; }
echo "The cached object matches the text it is stored under ($settings)"
