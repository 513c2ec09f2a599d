#!/bin/sh
# Installs the Debian packages that building and testing need, when any is missing.
# Runs apt-get as root; does nothing when everything is already there.
set -eu

PACKAGES="cmake ninja-build g++ clang clang-format clang-tidy libclang-rt-14-dev googletest libgtest-dev libbenchmark-dev libstb-dev \
g++-mingw-w64-x86-64 wine wine64 xvfb xdotool x11-apps x11-utils xclip imagemagick \
python3 procps"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: missing packages:$missing" >&2
    echo "install-deps: run this script as root (sudo $0) to install them" >&2
    exit 1
fi

echo "install-deps: installing$missing"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
# shellcheck disable=SC2086
apt-get install -y -q --no-install-recommends $missing
