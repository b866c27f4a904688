#!/usr/bin/env bash
# Compares scrivo with catppt (catdoc) on a presentation of about 100 slides
# (five bullets and a speaker note each) that LibreOffice makes at run time:
# speed with hyperfine, peak memory with /usr/bin/time. Target: at least 1.5
# times as fast as catppt.
#   bench/powerpoint/run.sh [slides]
set -euo pipefail
cd "$(dirname "$0")/../.."
slides=${1:-100}
build=build/bench-powerpoint
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCRIVO_TESTS=OFF -DSCRIVO_GUI=OFF >/dev/null
cmake --build "$build" -j2 --target scrivo >/dev/null
scrivo=$build/converter/main/scrivo

python3 bench/powerpoint/make_deck.py bench "$slides" >"$work/deck.fodp"
(cd "$work" && soffice --headless --convert-to ppt deck.fodp >/dev/null 2>&1)
deck=$work/deck.ppt
echo "presentation: $slides slides, $(stat -c %s "$deck") bytes"
echo "scrivo: $("$scrivo" -u "$deck" | wc -l) lines; catppt: $(catppt -d utf-8 "$deck" | wc -l) lines"

hyperfine -N --warmup 3 --export-json "$work/times.json" \
  "$scrivo -u $deck" "catppt -d utf-8 $deck"
python3 - "$work/times.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
print(f"speed ratio (catppt / scrivo): {r[1]['mean'] / r[0]['mean']:.2f}")
PY

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
echo "peak memory: scrivo $(peak "$scrivo" -u "$deck") KiB, catppt $(peak catppt -d utf-8 "$deck") KiB"
