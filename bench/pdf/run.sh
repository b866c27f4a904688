#!/usr/bin/env bash
# Compares scrivo with pdftotext (poppler) on a book of about 200 pages that
# LibreOffice makes at run time, and on a copy rewritten by qpdf with
# cross-reference and object streams: speed with hyperfine, peak memory with
# /usr/bin/time. Target: at least 3 times as fast as pdftotext; peak memory
# under 4 times the file size plus 32 MB.
#   bench/pdf/run.sh [pages]
set -euo pipefail
cd "$(dirname "$0")/../.."
pages=${1:-200}
build=build/bench-pdf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCRIVO_TESTS=OFF -DSCRIVO_GUI=OFF >/dev/null
cmake --build "$build" -j2 --target scrivo >/dev/null
scrivo=$PWD/$build/converter/main/scrivo

python3 bench/pdf/make_text.py "$pages" "$work/book.txt"
(cd "$work" && soffice --headless --convert-to pdf book.txt >/dev/null 2>&1)
qpdf --object-streams=generate "$work/book.pdf" "$work/book-objstm.pdf"
echo "pages: $(pdfinfo "$work/book.pdf" | awk '/^Pages/ {print $2}')"
ls -l "$work"/*.pdf

for pdf in book.pdf book-objstm.pdf; do
  echo "### $pdf"
  hyperfine -N -w 2 -r 10 -n scrivo "$scrivo $work/$pdf" -n pdftotext "pdftotext $work/$pdf -" 2>&1 |
    grep -E 'Time|±|faster|scrivo|pdftotext' || true
  size=$(stat -c %s "$work/$pdf")
  rss=$( { /usr/bin/time -f "%M" "$scrivo" "$work/$pdf" > /dev/null; } 2>&1 | tail -1)
  echo "peak memory: ${rss} KB; target: $(( (4 * size) / 1024 + 32768 )) KB (file ${size} bytes)"
done
