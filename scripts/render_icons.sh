#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders packaging/icons/vornell.svg into the PNG sizes of the hicolor icon theme. The PNGs are
# committed, so neither the build nor the program needs an SVG renderer; run this after changing
# the drawing (needs ImageMagick).
set -euo pipefail
icons=$(cd "$(dirname "$0")/../packaging/icons" && pwd)
for size in 16 22 24 32 48 64 128 256; do
    convert -background none -density 300 "$icons/vornell.svg" -resize "${size}x${size}" \
        -strip "PNG32:$icons/vornell-$size.png"
done
