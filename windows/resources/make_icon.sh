#!/usr/bin/env bash
# Renders the application's SVG icon at the sizes Windows picks from and packs them as one .ico.
# Usage: make_icon.sh <icon.svg> <icon.ico>
set -euo pipefail
svg=$1 ico=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pngs=()
for size in 16 20 24 32 40 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" "$svg" -o "$work/$size.png"
  pngs+=("$work/$size.png")
done
convert "${pngs[@]}" "$ico"
