#!/usr/bin/env bash
# Batch speed: scrivo over 200 documents one at a time and with --jobs=N:
# every fourth a 50-page PDF made by LibreOffice (the kind that costs the most
# per byte), the others the samples and the real test fixtures of every kind.
#   bench/batch/run.sh [jobs...]     (default: 2)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build/bench-batch
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCRIVO_TESTS=OFF -DSCRIVO_GUI=OFF >/dev/null
cmake --build "$build" -j2 --target scrivo >/dev/null
scrivo=$PWD/$build/converter/main/scrivo

mapfile -t sources < <(find samples tests/readers/{word,excel,pdf,powerpoint,lotus}/fixtures -type f \
  \( -name '*.doc' -o -name '*.rtf' -o -name '*.xls' -o -name '*.ppt' -o -name '*.pdf' -o -name '*.wk?' \
     -o -name '*.wj2' -o -name '*.jtd' -o -name '*.jbw' -o -name '*.oa2' -o -name '*.bun' -o -name '*.txt' \
     -o -name '*.html' \) | sort)
python3 bench/pdf/make_text.py 50 "$work/paper.txt"
soffice -env:UserInstallation="file://$work/profile" --headless --convert-to pdf --outdir "$work" \
  "$work/paper.txt" >/dev/null 2>&1
mkdir "$work/batch"
for i in $(seq 0 199); do
  src=${sources[$((i % ${#sources[@]}))]}
  [ $((i % 4)) = 3 ] && src=$work/paper.pdf
  cp "$src" "$work/batch/$(printf 'doc%03d' "$i").${src##*.}"
done
echo "200 documents, $(du -sh "$work/batch" | cut -f1) in all; $(nproc) cores; load $(cut -d' ' -f1 /proc/loadavg)"
cmds=("$scrivo $work/batch/*")
for j in "${@:-2}"; do cmds+=("$scrivo --jobs=$j $work/batch/*"); done
hyperfine -N --warmup 1 --runs 10 "${cmds[@]}"
