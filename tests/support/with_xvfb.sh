#!/bin/sh
# Runs a command on an X display of its own: a new Xvfb on a display number
# no other X server on this machine holds, with the session bus unset so
# that Qt docks tray icons in an XEmbed tray (the test starts trayer when it
# wants one). Ends the server afterwards, as a desktop ends it.
#
# The number follows the rule of support/XServer.h: the server takes the
# first number, from a place of this script's own, whose lock file
# (/tmp/.X<n>-lock) it can make, so two servers never share one whatever
# network namespaces they run in (-displayfd takes no lock, and every server
# in a namespace of its own picked :0); it is ready once its socket answers
# here, served by its own process. SIGTERM ends it: the server removes its
# lock and its socket.
set -u
dir=$(mktemp -d)
xvfb=""
cleanup() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

# The process serving display $1's socket in this network namespace, or 0.
served_by() {
  python3 - "$1" <<'EOF'
import socket, struct, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
try:
    s.connect("\0/tmp/.X11-unix/X" + sys.argv[1])
    print(struct.unpack("3i", s.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, 12))[0])
except OSError:
    print(0)
EOF
}

first=100
spread=800
start=$(( $$ % spread ))
n=""
i=0
while [ "$i" -lt "$spread" ]; do
  try=$(( first + (start + i) % spread ))
  i=$(( i + 1 ))
  Xvfb ":$try" -screen 0 1280x1024x24 -nolisten tcp 2>"$dir/xvfb.log" &
  xvfb=$!
  # Up on this number, or ended because another server holds it; the
  # suite's patience, 30 s, for a loaded machine.
  ready=""
  for _ in $(seq 1 600); do
    if ! kill -0 "$xvfb" 2>/dev/null; then break; fi
    if [ "$(served_by "$try")" = "$xvfb" ]; then ready=1; break; fi
    sleep 0.05
  done
  if [ -n "$ready" ]; then n=$try; break; fi
  if kill -0 "$xvfb" 2>/dev/null; then
    echo "with_xvfb: Xvfb on :$try never answered" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
  fi
  wait "$xvfb" 2>/dev/null
  xvfb=""
  if ! grep -q "already active\|already running" "$dir/xvfb.log"; then
    echo "with_xvfb: Xvfb on :$try ended" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
  fi
done
if [ -z "$n" ]; then
  echo "with_xvfb: every display number from $first on is taken" >&2
  exit 1
fi
export DISPLAY=":$n"
export QT_QPA_PLATFORM=xcb
unset DBUS_SESSION_BUS_ADDRESS
# What the X platform's libraries leak is not ours to find.
LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/xcb.lsan.supp"
export LSAN_OPTIONS
"$@"
exit $?
