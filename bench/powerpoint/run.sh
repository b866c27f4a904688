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

# The third command is scrivo's start-up floor: the same program on an empty text.
: >"$work/empty.txt"
hyperfine -N --warmup 3 --export-json "$work/times.json" \
  "$scrivo -u $deck" "catppt -d utf-8 $deck" "$scrivo -u $work/empty.txt"
python3 - "$work/times.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
print(f"speed ratio (catppt / scrivo): {r[1]['mean'] / r[0]['mean']:.2f} by mean, "
      f"{r[1]['median'] / r[0]['median']:.2f} by median "
      f"({r[0]['median']*1000:.1f} ms against {r[1]['median']*1000:.1f} ms)")
cpu = [x['user'] + x['system'] for x in r]
print(f"CPU time: scrivo {cpu[0]*1000:.1f} ms, catppt {cpu[1]*1000:.1f} ms, scrivo start-up floor {cpu[2]*1000:.1f} ms")
PY

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
echo "peak memory: scrivo $(peak "$scrivo" -u "$deck") KiB, catppt $(peak catppt -d utf-8 "$deck") KiB"
