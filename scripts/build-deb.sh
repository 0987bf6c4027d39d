#!/bin/sh
# Builds the Debian package build-deb/korvath_<version>_<arch>.deb from this source tree.
# An optional argument sets the package version (default: the project's version), e.g. ./scripts/build-deb.sh 3.3.1
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
LAUNCHER=""
command -v ccache >/dev/null && LAUNCHER="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVATH_BUILD_TESTS=OFF -DKORVATH_BUILD_BENCH=OFF \
    -DKORVATH_PACKAGE_VERSION="${1:-}" $LAUNCHER >/dev/null
cmake --build build-deb --target korvath
rm -f build-deb/korvath_*.deb
(cd build-deb && cpack -G DEB >/dev/null)
ls build-deb/korvath_*.deb
