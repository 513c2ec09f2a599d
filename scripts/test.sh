#!/bin/sh
# Builds everything and runs every test:
#   1. native: the portable code's unit tests under AddressSanitizer and UBSan,
#      and the image tools;
#   2. Windows: the same unit tests cross-built with MinGW-w64, the Windows unit
#      tests and the end-to-end tests of tarven.exe, all under Wine on a private
#      Xvfb display.
# Installs the Debian packages it needs first (as root) when they are missing.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh

cmake --preset native
cmake --build --preset native -j2
ctest --preset native -j2

cmake --preset windows
cmake --build --preset windows -j2
ctest --preset windows
