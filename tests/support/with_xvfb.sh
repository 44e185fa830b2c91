#!/bin/sh
# Runs a command on an X display of its own: a new Xvfb on a display number
# the server picks itself (so tests started side by side never meet), with
# the session bus unset so that Qt docks tray icons in an XEmbed tray (the
# test starts trayer when it wants one). Ends the server afterwards.
set -u
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
n=""
for _ in $(seq 1 100); do
  n=$(head -n 1 "$dir/display" 2>/dev/null)
  [ -n "$n" ] && break
  sleep 0.05
done
if [ -z "$n" ]; then
  echo "with_xvfb: Xvfb did not start" >&2
  cat "$dir/xvfb.log" >&2
  kill "$xvfb" 2>/dev/null
  exit 1
fi
export DISPLAY=":$n"
export QT_QPA_PLATFORM=xcb
unset DBUS_SESSION_BUS_ADDRESS
# What the X platform's libraries leak is not ours to find.
LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/xcb.lsan.supp"
export LSAN_OPTIONS
"$@"
rc=$?
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit $rc
