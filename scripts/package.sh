#!/usr/bin/env bash
# Builds the Debian package of the toolkit: installs what is needed, makes an
# optimised build of the four programs and runs CPack.
#   scripts/package.sh            -> build/deb/scrivo-toolkit_<version>_<arch>.deb
# Install it with: sudo apt install ./build/deb/scrivo-toolkit_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps
build=build/deb
# Debian's hardening: stack protector, fortified C library calls, read-only
# relocations bound at start. No -g: the package's programs are stripped.
export DEB_BUILD_MAINT_OPTIONS=hardening=+bindnow
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS | sed 's/\(^\| \)-g\( \|$\)/ /')"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DSCRIVO_GUI=ON -DSCRIVO_TESTS=OFF -DSCRIVO_BENCH=OFF -DSCRIVO_FUZZ=OFF \
  -DSCRIVO_SANITIZE=OFF -DSCRIVO_WERROR=OFF >/dev/null
cmake --build "$build"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/*.deb)
echo "package: $deb"
dpkg-deb -f "$deb" Package Version Architecture Depends
