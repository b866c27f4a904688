#!/usr/bin/env bash
# Batch speed: scrivo over 200 documents (the samples and the real test
# fixtures of every kind, round robin) one at a time and with --jobs=2.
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
for i in $(seq 0 199); do
  src=${sources[$((i % ${#sources[@]}))]}
  cp "$src" "$work/$(printf 'doc%03d' "$i").${src##*.}"
done
echo "200 documents, $(du -sh "$work" | cut -f1) in all, from ${#sources[@]} sources; $(nproc) cores"
cmds=("$scrivo $work/*")
for j in "${@:-2}"; do cmds+=("$scrivo --jobs=$j $work/*"); done
hyperfine -N --warmup 1 --runs 10 "${cmds[@]}"
