#!/usr/bin/env bash
# Installs what is missing, builds and starts the configurator.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display to show the configurator on; start it under a virtual one: xvfb-run -a ./run.sh" >&2
  exit 1
fi
exec "${FABRION_BUILD_DIR:-build}/bin/fabrion"
