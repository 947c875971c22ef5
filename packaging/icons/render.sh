#!/usr/bin/env bash
# Renders the PNG sizes that desktops look for from fabrion.svg (Debian package librsvg2-bin). Run after
# changing the drawing and commit the PNGs with it; the build only installs them.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" fabrion.svg -o "fabrion-$size.png"
done
