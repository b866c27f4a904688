#!/usr/bin/env bash
# Times tools/cdmake (xorriso) on a staging tree like the builder's W/iso/:
# CATALOG, LANGUAGE and eight GROUP<n>/START files of SIZE_MB in all (default
# 100), against cp of the same tree (the disk's own speed), and compares the
# result with the progress estimate of the CD tab (calibration 10: one 500 ms
# poll per million bytes).
#   bench/cdmake/run.sh [SIZE_MB]
# Needs hyperfine and xorriso.
set -euo pipefail
cd "$(dirname "$0")/../.."
size_mb=${1:-100}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/iso"
head -c 336 /dev/zero > "$work/iso/CATALOG"
printf 'ENGLISH\r\n' > "$work/iso/LANGUAGE"
for n in 1 2 3 4 5 6 7 8; do
  mkdir -p "$work/iso/GROUP$n"
  head -c $((size_mb * 1000000 / 8)) /dev/urandom > "$work/iso/GROUP$n/START"
done

hyperfine --warmup 1 --runs 3 --export-markdown "$work/result.md" \
  -n cp "rm -rf '$work/copy' && cp -r '$work/iso' '$work/copy'" \
  -n cdmake "tools/cdmake '$work/iso/' BENCH '$work/bench.iso'"
cat "$work/result.md"
ls -l "$work/bench.iso"
echo "progress estimate with calibration 10: $((size_mb / 2)) s"
