#!/usr/bin/env bash
# The one list of Debian packages the suite needs to build, run and test.
# Idempotent: installs only what is missing, and does nothing when all is present.
set -euo pipefail

packages=(
  # toolchain and test frameworks
  g++ cmake ninja-build ccache pkg-config git
  # a fast linker: the sanitizer test programs are large, and linking them is much of a cold build
  mold
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # data, compression, crypto, network, parsers
  sqlite3 libsqlite3-dev zlib1g-dev libminizip-dev libcrypto++-dev libpoco-dev libssl-dev
  libjsoncpp-dev libtinyxml-dev librapidxml-dev libmp3lame-dev
  libsecret-1-dev libarchive-dev uuid-dev libglib2.0-dev
  # drawing and text
  libcairo2-dev libpango1.0-dev libfreetype-dev libharfbuzz-dev libfontconfig-dev
  fonts-nanum fonts-noto-cjk fonts-dejavu-core
  # shell icons of folders and files without a picture
  adwaita-icon-theme hicolor-icon-theme
  # codecs and imaging
  libjpeg62-turbo-dev libturbojpeg0-dev libjpeg-turbo-progs libpng-dev libtiff-dev
  libgif-dev libjxr-dev libjxr-tools libgraphicsmagick1-dev graphicsmagick
  libexiv2-dev libvips-tools libgomp1
  # display, GL, media, printing
  libsdl2-dev libx11-dev libxfixes-dev libgl-dev libglu1-mesa-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev libcups2-dev
  libswresample-dev
  # tools the programs and tests call
  xvfb xauth librsvg2-bin zip unzip xdg-utils iproute2 file
  # a private session bus for the desktop-portal tests, and a keyring daemon on it for the keyring's
  dbus-daemon gnome-keyring
  # the real-display tests: a plain window manager, X input and screen reads
  openbox xdotool libxtst-dev libxext-dev
  # printed PDF pages read back by the tests
  poppler-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
