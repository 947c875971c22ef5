#!/usr/bin/env bash
# Builds the Debian package, build-deb/fabrion_VERSION_ARCH.deb (or in $FABRION_DEB_BUILD_DIR): a release
# build of the programs without tests and benchmarks, laid out under /usr, its run-time dependencies
# computed from the binaries by dpkg-shlibdeps. Installs the Debian packages it needs when missing.
#   scripts/build-deb.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=${FABRION_DEB_BUILD_DIR:-build-deb}

packages=(g++ cmake make qt6-base-dev qt6-serialport-dev libgl-dev dpkg-dev file)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Debian's compiler and linker flags (hardening included), as its own packages are built with.
# CMake reads no CPPFLAGS, so the preprocessor's share (_FORTIFY_SOURCE) goes with the compiler's. They
# count only when the build folder is configured the first time.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CXXFLAGS="$CPPFLAGS $CXXFLAGS"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DFABRION_BUILD_TESTS=OFF -DFABRION_BUILD_BENCHMARKS=OFF
cmake --build "$build" -j"$(nproc)"
(cd "$build" && cpack -G DEB)
ls "$build"/fabrion_*.deb
