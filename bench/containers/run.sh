#!/usr/bin/env bash
# Documents inside an archive against the same documents unpacked: 1,000
# small documents (the samples and real fixtures of every kind, in turn),
# once as files on the command line and once as the members of one zip
# (deflated, as Python's zipfile writes it), plain text and --json.
#   [SCRIVO=path] bench/containers/run.sh [documents]     (default: 1000)
set -euo pipefail
cd "$(dirname "$0")/../.."
count=${1:-1000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# SCRIVO=path runs a release scrivo already built (build/release/converter/main/scrivo).
scrivo=${SCRIVO:-}
if [ -z "$scrivo" ]; then
  build=build/bench-batch
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCRIVO_TESTS=OFF -DSCRIVO_GUI=OFF >/dev/null
  cmake --build "$build" -j2 --target scrivo >/dev/null
  scrivo=$PWD/$build/converter/main/scrivo
fi

mapfile -t sources < <(find samples tests/readers/{word,excel,powerpoint,ooxml,odf,epub,lotus}/fixtures -type f -size -64k \
  \( -name '*.doc' -o -name '*.rtf' -o -name '*.xls' -o -name '*.ppt' -o -name '*.docx' -o -name '*.xlsx' \
     -o -name '*.pptx' -o -name '*.odt' -o -name '*.ods' -o -name '*.epub' -o -name '*.wk?' -o -name '*.txt' \
     -o -name '*.html' \) | sort)
mkdir "$work/docs"
for i in $(seq 0 $((count - 1))); do
  src=${sources[$((i % ${#sources[@]}))]}
  cp "$src" "$work/docs/$(printf 'doc%04d' "$i").${src##*.}"
done
(cd "$work" && python3 -c '
import os, sys, zipfile
with zipfile.ZipFile("docs.zip", "w", zipfile.ZIP_DEFLATED) as z:
    for name in sorted(os.listdir("docs")):
        z.write(os.path.join("docs", name), name)
')
echo "$count documents, $(du -sh "$work/docs" | cut -f1) unpacked, $(du -h "$work/docs.zip" | cut -f1) zipped;" \
  "$(nproc) cores; load $(cut -d' ' -f1 /proc/loadavg)"
hyperfine -N --warmup 1 --runs 10 \
  "$scrivo -u $work/docs/*" "$scrivo -u $work/docs.zip" \
  "$scrivo --json $work/docs/*" "$scrivo --json $work/docs.zip"
for target in "$work/docs/*" "$work/docs.zip"; do
  /usr/bin/time -f "peak %M KB: scrivo --json $target" $scrivo --json $target >/dev/null
done
