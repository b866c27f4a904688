#!/usr/bin/env bash
# The repair of damaged cross-reference data must stay linear: scrivo on
# generated files of 10 and 100 MB whose table is gone or whose offsets are
# two bytes off, against pdftotext (a black-box peer) on the same files.
#   bench/pdf/repair.sh [small_mb] [large_mb]
set -euo pipefail
cd "$(dirname "$0")/../.."
small=${1:-10}
large=${2:-100}
build=build/bench-pdf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCRIVO_TESTS=OFF -DSCRIVO_GUI=OFF >/dev/null
cmake --build "$build" -j2 --target scrivo >/dev/null
scrivo=$PWD/$build/converter/main/scrivo

for mb in "$small" "$large"; do
  python3 bench/pdf/make_damaged.py "$mb" "$work/shifted-$mb.pdf"
  python3 bench/pdf/make_damaged.py "$mb" "$work/no-xref-$mb.pdf" --no-xref
done
ls -l "$work"/*.pdf

for pdf in "shifted-$small" "shifted-$large" "no-xref-$small" "no-xref-$large"; do
  echo "### $pdf.pdf"
  hyperfine -N -w 1 -r 3 -n scrivo "$scrivo $work/$pdf.pdf" -n pdftotext "pdftotext -q $work/$pdf.pdf -" 2>&1 |
    grep -E 'Time|±|faster|scrivo|pdftotext' || true
  rss=$( { /usr/bin/time -f "%M" "$scrivo" "$work/$pdf.pdf" > /dev/null; } 2>&1 | tail -1)
  echo "scrivo peak memory: ${rss} KB"
done
