#!/usr/bin/env bash
# Compares scrivo with xls2csv (catdoc) on a workbook of about 20,000 rows by 8
# columns that LibreOffice makes at run time: speed with hyperfine, peak memory
# with /usr/bin/time. Target: at least 1.5 times as fast as xls2csv; peak
# memory under 3 times the file size plus 16 MB.
set -euo pipefail
cd "$(dirname "$0")/../.."
rows=${1:-20000}
build=build/bench-excel
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCRIVO_TESTS=OFF -DSCRIVO_GUI=OFF >/dev/null
cmake --build "$build" -j2 --target scrivo >/dev/null
scrivo=$build/converter/main/scrivo

python3 bench/excel/make_sheet.py "$rows" >"$work/sheet.csv"
(cd "$work" && soffice --headless --infilter=CSV:44,34,76,1 --convert-to xls sheet.csv >/dev/null 2>&1)
book=$work/sheet.xls
size=$(stat -c %s "$book")
echo "workbook: $rows rows, $size bytes"
{ "$scrivo" -u "$book" || true; } | head -c 300 | tr -d "\r"
echo

hyperfine -N --warmup 3 --export-json "$work/times.json" \
  "$scrivo -u $book" "xls2csv -d utf-8 $book"
python3 - "$work/times.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
print(f"speed ratio (xls2csv / scrivo): {r[1]['mean'] / r[0]['mean']:.2f}")
PY

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
ours=$(peak "$scrivo" -u "$book")
theirs=$(peak xls2csv -d utf-8 "$book")
limit=$(( (3 * size + 16 * 1024 * 1024) / 1024 ))
echo "peak memory: scrivo ${ours} KiB, xls2csv ${theirs} KiB, target under ${limit} KiB"
