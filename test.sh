#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite headless inside a network namespace that has
# only loopback, so no test can reach another host.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh
build=${FABRION_BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen

# The fuzz targets of the M-Bus decoder, the file readers and the discovery frames, each for a short bounded time;
# scripts/fuzz.sh TARGET SECONDS runs one longer.
./scripts/fuzz.sh mbus "${FABRION_FUZZ_SECONDS:-60}"
./scripts/fuzz.sh files "${FABRION_FUZZ_SECONDS:-30}"
./scripts/fuzz.sh dcp "${FABRION_FUZZ_SECONDS:-20}"

ctest_cmd=(ctest --test-dir "$build" --output-on-failure -j"$(nproc)")
inside='ip link set lo up && exec "$@"'
if [ "$(id -u)" -eq 0 ]; then unshare_flags=(-n); else unshare_flags=(-r -n); fi

if unshare "${unshare_flags[@]}" true 2>/dev/null; then
  echo "test.sh: running the suite in a network namespace with only loopback"
  unshare "${unshare_flags[@]}" sh -c "$inside" sh "${ctest_cmd[@]}"
else
  echo "test.sh: this machine does not allow a new network namespace (unshare ${unshare_flags[*]} failed);" \
       "running the suite without that isolation: the tests themselves use only 127.0.0.1" >&2
  "${ctest_cmd[@]}"
fi
