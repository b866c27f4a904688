#!/usr/bin/env bash
# Seconds per scanned page: scrivo on an image-only PDF of the fixture scans
# (JPEG pages, English and Japanese), against tesseract run by hand on the
# same images one after another, and the engine's fixed cost per run (start,
# language data loaded) on a blank page: what linking libtesseract, which
# loads the data once, could save per page at most.
#   bench/ocr/run.sh [pages] [scrivo]     (pages: 8 by default)
set -euo pipefail
cd "$(dirname "$0")/../.."
pages=${1:-8}
scrivo=${2:-build/bench-compare/converter/main/scrivo}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fixtures=tests/ocr/fixtures
images=()
for ((i = 0; i < pages; i++)); do
  if ((i % 2)); then images+=("$fixtures/japanese.jpg"); else images+=("$fixtures/english.jpg"); fi
done
img2pdf "${images[@]}" -o "$work/scan.pdf"
convert -size 1535x708 xc:white "$work/blank.png"
seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N); echo "$e - $s" | bc; }
t_scrivo=$(seconds "$scrivo" -u "$work/scan.pdf")
t_jobs=$(seconds "$scrivo" -u --jobs=2 "$work/scan.pdf")
t_cli=0
for img in "${images[@]}"; do
  t=$(seconds tesseract "$img" stdout -l jpn+jpn_vert+eng --psm 1 -c preserve_interword_spaces=1)
  t_cli=$(echo "$t_cli + $t" | bc)
done
t_blank=$(seconds tesseract "$work/blank.png" stdout -l jpn+jpn_vert+eng --psm 1)
printf '| pages | scrivo, s/page | scrivo --jobs=2, s/page | tesseract by hand, s/page | engine start and data per run, s |\n|---|---|---|---|---|\n'
printf '| %d | %.2f | %.2f | %.2f | %.2f |\n' "$pages" "$(echo "$t_scrivo / $pages" | bc -l)" \
  "$(echo "$t_jobs / $pages" | bc -l)" "$(echo "$t_cli / $pages" | bc -l)" "$t_blank"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
