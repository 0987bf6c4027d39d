#!/bin/sh
# Installs the Debian packages the build, the demo, the tests and the Debian package need, when they are missing.
set -e
PKGS="build-essential cmake ninja-build pkg-config
qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-svg-dev qt6-charts-dev libqt6opengl6-dev libqt6sql6-sqlite libqt6svg6
libgl-dev libzip-dev libxlsxwriter-dev libsimpleini-dev libsodium-dev libsqlite3-dev mdbtools-dev sqlite3
fonts-noto-cjk qt6-translations-l10n xvfb xauth poppler-utils python3 python3-openpyxl clang libclang-rt-14-dev dpkg-dev file
"
missing=""
for p in $PKGS; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    echo "Installing:$missing"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi
