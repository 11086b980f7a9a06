#!/usr/bin/env bash
# Installs the Debian packages the build needs; does nothing when they are all present.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config ccache clang
      zlib1g-dev libtinyxml-dev libboost-dev libpcre3-dev liblua5.1-0-dev libsdl2-dev
      googletest libgtest-dev libgmock-dev libbenchmark-dev
      libenet-dev libminiupnpc-dev libgnutls28-dev
      libopenal-dev libsndfile1-dev libmp3lame0 libmpg123-0
      libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
      libfreetype-dev fonts-dejavu-core
      libepoxy-dev libegl-mesa0 libgl1-mesa-dri libpng-dev libjpeg62-turbo-dev
      xvfb xauth xdotool
      # X core fonts for Xvfb: with them SDL's X11 message box can be shown,
      # so the test runs prove that none of them ever waits on a dialog.
      xfonts-base
      ngircd openssl python3)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
