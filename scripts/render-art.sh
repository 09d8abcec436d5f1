#!/usr/bin/env bash
# render-art.sh: renders every SVG source in resources/images/src to the image of the same name in
# resources/images (the source "Name.ext.svg" gives "Name.ext"; a source without an extension gives a
# bare name). The images are stored as PNG data whatever their names end with, since the program
# reads every image as PNG. Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
src=$root/resources/images/src
out=$root/resources/images
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing: apt-get install librsvg2-bin" >&2; exit 1; }
shopt -s nullglob
for svg in "$src"/*.svg; do
    name=$(basename "$svg" .svg)
    rsvg-convert --format=png --output="$out/$name" "$svg"
done
