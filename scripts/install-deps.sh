#!/bin/sh
# Installs the Debian packages the build, the tests and the tools need.
# A no-op when everything is present; one apt-get update only when something is missing.
# Usage: scripts/install-deps.sh [fuzz]   ("fuzz" adds clang and its fuzzer runtime)
set -eu

PACKAGES="cmake make g++ pkg-config
libsdl2-dev libx11-dev zlib1g-dev libpng-dev libjpeg62-turbo-dev libtinyxml-dev
libvorbisidec-dev libogg-dev libopenjp2-7-dev
libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-liberation
libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev libcairo2-dev
xvfb xauth xdotool xclip x11-utils openbox imagemagick sox libopenjp2-tools vorbis-tools file ccache"

if [ "${1:-}" = "fuzz" ]; then
    PACKAGES="$PACKAGES clang libclang-rt-14-dev"
fi

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install -y$missing" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -q
# shellcheck disable=SC2086
apt-get install -y -q --no-install-recommends $missing
