#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Parlane needs.
# Idempotent: when everything is already there it asks no registry at all.
set -euo pipefail

packages=(
  # build (the test build links with lld: its sanitized programs link
  # many times faster than with the default linker)
  g++ clang libclang-rt-14-dev lld cmake ninja-build ccache pkg-config
  # libraries
  qt6-base-dev nlohmann-json3-dev libasound2-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # test peers
  liblo-tools socat python3 iproute2 dbus
  # the HELO passwords live in the desktop keyring (Secret Service); the
  # tests run their own gnome-keyring and read it back with secret-tool
  libsecret-1-dev gnome-keyring libsecret-tools
  # opens the manual, links and folders in the desktop's own programs
  xdg-utils
  # checks the installed desktop entry as the desktops read it
  desktop-file-utils
  # sysctl: the namespace tests set the multicast membership limit
  procps
  # decodes the Art-Net and sACN packets we build, as a check on our bytes
  tshark
  # olad: a real Art-Net and sACN node to send to and hear from
  ola
  # a real Modbus TCP server; its server imports serial_asyncio, which the
  # package only recommends
  python3-pymodbus python3-serial-asyncio
  # reads the relays back from a Modbus TCP box, as an operator would
  mbpoll
  # Bonjour browsing goes through the Avahi client; the tests run their own
  # avahi-daemon in a namespace and publish names with avahi-publish
  libavahi-client-dev avahi-daemon avahi-utils
  # a locale with a decimal comma, to show numbers never follow the locale
  locales-all
  # a display for running the window on a machine without one; a tray on it
  # for the tray item; xwininfo to see which windows the program maps; a
  # window manager, and xdotool to minimize a window, click and type as an
  # operator does; the X client library, to read back what the screen shows
  xvfb xauth trayer x11-utils openbox xdotool libxcb1-dev
  # system fonts for a window whose built-in faces fail to load, and for the
  # characters of the program's texts the built-in faces lack (arrows,
  # shapes); Sawarabi Gothic (a sans face, under 2 MB installed) for the
  # full-width plus of "＋ New…", which neither of the others has
  fonts-dejavu-core fonts-sawarabi-gothic fontconfig
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# olad refuses to run as root, so the tests start it as this system user,
# which the ola package makes; make sure it is there even when the package
# was installed some other way.
ensure_olad_user() {
  if ! getent passwd olad >/dev/null; then
    $SUDO adduser --system --no-create-home --home /nonexistent olad >/dev/null
  fi
}

if [ "${#missing[@]}" -eq 0 ]; then
  ensure_olad_user
  exit 0
fi

echo "deps: installing ${missing[*]}"
# tshark's package asks whether ordinary users may capture; answer no
# beforehand so the install never waits for a terminal.
echo "wireshark-common wireshark-common/install-setuid boolean false" | $SUDO debconf-set-selections
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
ensure_olad_user
