#!/usr/bin/env bash
# Installs every Debian package that the build, the program and the tests need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-private-dev qt6-base-dev-tools qt6-l10n-tools qt6-tools-dev libgl-dev
  libpng-dev zlib1g-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev libdeflate-dev clang-format
  python3 python3-fontforge python3-fonttools python3-pil python3-pyclipper chromium
  libfreetype-dev libharfbuzz-dev
  xvfb openbox xdotool xclip x11-utils wmctrl e2fsprogs imagemagick
  fonts-liberation fonts-liberation2 fonts-dejavu-core fonts-unifont fontconfig
  libharfbuzz-bin opentype-sanitizer valgrind libxcb1-dev libxcb-xfixes0-dev libxcb-xtest0-dev libxcb-damage0-dev util-linux
  weston qt6-wayland wl-clipboard
  locales-all
  libxtst-dev wayland-protocols libwayland-dev libwayland-bin sway python3-gi gir1.2-gtk-3.0 x11-xserver-utils
  desktop-file-utils appstream librsvg2-bin man-db lintian dpkg-dev file gzip
  pango1.0-tools poppler-utils python3-brotli
  dbus-daemon at-spi2-core python3-pyatspi gir1.2-atspi-2.0 qt6-gtk-platformtheme
  ibus ibus-gtk3 ibus-gtk4 libibus-1.0-dev gir1.2-ibus-1.0 gir1.2-gtk-4.0
  fcitx5 fcitx5-frontend-gtk3 fcitx5-frontend-qt6 libfcitx5core-dev fcitx5-modules-dev libfcitx5config-dev
  libfcitx5utils-dev fcitx5-config-qt
  chromium orca xterm foot
)
# Only the LibreOffice test needs these; it is skipped, with a message, without them.
optional=(libreoffice-writer-nogui)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
optional_missing=()
for p in "${optional[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    optional_missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && [ ${#optional_missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
elif [ ${#missing[@]} -eq 0 ]; then
  echo "setup: ${optional_missing[*]} not installed (no root, no sudo): the LibreOffice test will be skipped" >&2
  exit 0
else
  # The very commands this script runs as root below.
  echo "setup: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  echo "Run these as root, then run this command again:" >&2
  echo "  apt-get update -q" >&2
  echo "  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends ${missing[*]}" >&2
  exit 1
fi

echo "setup: installing ${missing[*]} ${optional_missing[*]}"
"${sudo[@]}" apt-get update -q
if [ ${#missing[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
if [ ${#optional_missing[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${optional_missing[@]}" ||
    echo "setup: could not install ${optional_missing[*]}: the LibreOffice test will be skipped" >&2
fi
