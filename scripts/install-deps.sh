#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need.
set -euo pipefail
PACKAGES=(
  cmake ninja-build g++ ccache mold pkg-config git
  libsqlite3-dev libxml2-dev libssl-dev openssl zlib1g-dev
  libcurl4-openssl-dev nlohmann-json3-dev libasio-dev libcpp-httplib-dev libbrotli-dev
  libidn-dev libicu-dev protobuf-compiler libprotobuf-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  prosody
  qt6-base-dev qt6-svg-dev qt6-webengine-dev qt6-translations-l10n
  fonts-dejavu-core fonts-wqy-microhei fonts-noto-color-emoji
  libopencore-amrnb-dev libminizip-dev libplist-dev qt6-multimedia-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev libpoppler-qt6-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav ffmpeg
  qt6-image-formats-plugins libjs-highlight.js
  pulseaudio gstreamer1.0-pulseaudio
  qt6-positioning-dev libqt6positioning6-plugins
  libqrencode-dev libzxing-dev
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
