#!/usr/bin/env bash
# package-deb.sh — builds the Debian package dist/tarvex_<version>_amd64.deb (CPack, release build, no
# tests) and checks it with lintian. Install it with: apt-get install ./dist/tarvex_<version>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh build-essential cmake qt6-base-dev libsimpleini-dev dpkg-dev file lintian

build=build-deb
# Built as Debian builds its packages: its compiler and linker flags with every hardening feature, -O2 (GCC 12
# at -O3 reports a false -Wrestrict in the standard library); CPack strips the program. Only what the package
# holds is built: installing does not wait for the tools and tests.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS
rm -rf "$build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None -DTARVEX_TESTS=OFF -DTARVEX_WERROR=ON \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
cmake --build "$build" --target tarvex tarvex_manual_page tarvex_change_log -j 2
rm -f "$build"/tarvex_*.deb
(cd "$build" && cpack -G DEB)

mkdir -p dist
package=$(cd "$build" && ls tarvex_*.deb)
mv "$build/$package" dist/
echo "Built dist/$package"

# lintian fails on errors; what it may still warn about is explained in packaging/README.md.
lintian --info "dist/$package"
