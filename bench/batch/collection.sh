#!/usr/bin/env bash
# A collection of 2,400 mixed documents converted four ways: one process,
# --jobs=2, --jobs=2 --isolate, and the Dask runner on a local cluster of two
# workers (all writing JSON Lines records). Documents: the samples and the real
# test fixtures of every kind, and medium-sized Word, RTF, Excel, PowerPoint,
# PDF and plain-text documents made by the benchmark generators and LibreOffice.
#   bench/batch/collection.sh [runs] [rounds]
# runs: hyperfine runs per command (default 3); rounds: then that many rounds of
# the four commands in turn (default 0), steadier than hyperfine's one-command-
# at-a-time order on a machine whose load changes. The corpus is kept in
# build/bench-batch/collection.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-3}
rounds=${2:-0}
build=build/bench-batch
corpus=$PWD/$build/collection
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCRIVO_TESTS=OFF -DSCRIVO_GUI=OFF >/dev/null
cmake --build "$build" -j2 --target scrivo >/dev/null
scrivo=$PWD/$build/converter/main/scrivo
py=/usr/bin/python3  # Debian's interpreter: it has python3-distributed

if [ ! -f "$corpus/list" ]; then
  work=$(mktemp -d)
  profile="file://$work/profile"
  office() { soffice -env:UserInstallation="$profile" --headless "$@" --outdir "$work" >/dev/null 2>&1; }
  $py bench/word/make_book.py "$work/book.html" 600
  office --infilter="HTML (StarWriter)" --convert-to doc:"MS Word 97" "$work/book.html"
  office --infilter="HTML (StarWriter)" --convert-to rtf "$work/book.html"
  $py bench/excel/make_sheet.py 20000 >"$work/sheet.csv"
  office --infilter=CSV:44,34,76,1 --convert-to xls "$work/sheet.csv"
  $py bench/powerpoint/make_deck.py bench 200 >"$work/deck.fodp"
  office --convert-to ppt "$work/deck.fodp"
  $py bench/pdf/make_text.py 100 "$work/paper.txt"
  office --convert-to pdf "$work/paper.txt"
  $py bench/jwp/make_plain.py "$work/plain.txt" 2
  mapfile -t small < <(find samples tests/readers/{word,excel,pdf,powerpoint,lotus}/fixtures -type f \
    \( -name '*.doc' -o -name '*.rtf' -o -name '*.xls' -o -name '*.ppt' -o -name '*.pdf' -o -name '*.wk?' \
       -o -name '*.wj2' -o -name '*.jtd' -o -name '*.jbw' -o -name '*.oa2' -o -name '*.bun' -o -name '*.txt' \) | sort)
  generated=("$work/book.doc" "$work/book.rtf" "$work/sheet.xls" "$work/deck.ppt" "$work/paper.pdf" "$work/plain.txt")
  mkdir -p "$corpus/generated"
  cp "${generated[@]}" "$corpus/generated/"
  for i in $(seq 0 2399); do
    # One in three a generated larger document (hard links: the corpus stays small on disk),
    # the others small ones.
    dir=$corpus/$(printf 'folder%02d' $((i / 200)))
    mkdir -p "$dir"
    if [ $((i % 3)) = 0 ]; then
      src=${generated[$((i / 3 % ${#generated[@]}))]}
      ln "$corpus/generated/${src##*/}" "$dir/$(printf 'doc%04d' "$i").${src##*.}"
    else
      src=${small[$((i % ${#small[@]}))]}
      cp "$src" "$dir/$(printf 'doc%04d' "$i").${src##*.}"
    fi
  done
  find "$corpus" -type f -name 'doc*' | sort >"$corpus/list"
  rm -rf "$work"
fi
echo "$(wc -l <"$corpus/list") documents, $(cat $(cat "$corpus/list") | wc -c) bytes in all; $(nproc) cores; load $(cut -d' ' -f1 /proc/loadavg)"
cat $(cat "$corpus/list") >/dev/null  # warm the page cache
# Records go to memory where it can hold them (about 700 MB a command), so that
# the disk's writeback of earlier runs does not decide the figures.
out=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
# A cluster that is already running (the form a cluster of machines takes):
# a scheduler and two single-threaded workers on this machine.
dask-scheduler --host 127.0.0.1 --port 8797 --dashboard-address :0 >"$out/scheduler.log" 2>&1 &
scheduler=$!
PYTHONPATH=$PWD/dask dask-worker tcp://127.0.0.1:8797 --nworkers 2 --nthreads 1 >"$out/worker.log" 2>&1 &
workers=$!
trap 'kill $workers $scheduler 2>/dev/null; wait; rm -rf "$out"' EXIT
sleep 8
# Every command writes its records to a file, as the Dask runner does.
hyperfine -N --runs "$runs" --output="$out/records.jsonl" --export-markdown "$out/table.md" \
  -n "one process" "$scrivo --json --files-from=$corpus/list" \
  -n "jobs=2" "$scrivo --json --jobs=2 --files-from=$corpus/list" \
  -n "jobs=2 isolate" "$scrivo --json --jobs=2 --isolate --files-from=$corpus/list" \
  -n "Dask, local cluster of 2 workers started by the run" \
  "env PYTHONPATH=$PWD/dask $py -m scrivo_dask --workers 2 --scrivo $scrivo --out $out/dask --files-from $corpus/list" \
  -n "Dask, running cluster of 2 workers" \
  "env PYTHONPATH=$PWD/dask $py -m scrivo_dask --scheduler tcp://127.0.0.1:8797 --scrivo $scrivo --out $out/dask2 --files-from $corpus/list"
cat "$out/table.md"

seconds() { local start=$EPOCHREALTIME; "$@" >"$out/round.out"; echo "$EPOCHREALTIME - $start" | bc; }
for round in $(seq 1 "$rounds"); do
  echo "round $round: jobs=2 $(seconds "$scrivo" --json --jobs=2 --files-from="$corpus/list") s," \
    "Dask running $(seconds env PYTHONPATH="$PWD/dask" $py -m scrivo_dask --scheduler tcp://127.0.0.1:8797 \
      --scrivo "$scrivo" --out "$out/dask2" --files-from "$corpus/list") s," \
    "Dask local $(seconds env PYTHONPATH="$PWD/dask" $py -m scrivo_dask --workers 2 --scrivo "$scrivo" \
      --out "$out/dask" --files-from "$corpus/list") s," \
    "isolate $(seconds "$scrivo" --json --jobs=2 --isolate --files-from="$corpus/list") s;" \
    "load $(cut -d' ' -f1 /proc/loadavg)"
done
