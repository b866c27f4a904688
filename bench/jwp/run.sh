#!/usr/bin/env bash
# Throughput of scrivo on Ichitaro, OASYS and Matsu documents of about 20 MB
# each (built by jwp_document_writer from the test builders) against a plain
# Shift_JIS text of the same size. Target: every kind converts at no less than
# a third of the plain text's throughput, and at least 50 MB/s.
#   bench/jwp/run.sh [MB]
set -euo pipefail
cd "$(dirname "$0")/../.."
mb=${1:-20}
build=build/bench-jwp
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCRIVO_GUI=OFF >/dev/null
cmake --build "$build" -j2 --target scrivo jwp_document_writer >/dev/null
scrivo=$build/converter/main/scrivo
writer=$build/tests/readers/ichitaro/jwp_document_writer

# Text bytes that give a document of about $mb MB, per kind (the formats
# differ in overhead per text byte).
# (OASYS ".doc" goes to the Word reader by default, so its text is measured
# through the record and compound files.)
declare -A factor=([jtd]=1.205 [jbw]=1.15 [oas]=1.24 [oa2]=1.23 [oa3]=1.225 [bun]=1.725)
declare -A name=([jtd]=big.jtd [jbw]=big.jbw [oas]=big.oas [oa2]=big.oa2 [oa3]=big.oa3 [bun]=big.bun)
for kind in jtd jbw oas oa2 oa3 bun; do
  bytes=$(python3 -c "print(int($mb * 1000000 * ${factor[$kind]}))")
  "$writer" "$kind" "$work/${name[$kind]}" "$bytes"
done
python3 bench/jwp/make_plain.py "$work/big.txt" "$mb"

cmds=("$scrivo $work/big.txt")
for kind in jtd jbw oas oa2 oa3 bun; do cmds+=("$scrivo $work/${name[$kind]}"); done
hyperfine -N --warmup 1 --runs 5 --export-json "$work/times.json" "${cmds[@]}"
python3 - "$work/times.json" <<'PY'
import json, os, sys
# Wall time and CPU time (user + system): on a loaded machine the CPU time
# shows the converter's own cost more faithfully.
r = json.load(open(sys.argv[1]))["results"]
def figures(x):
    path = x["command"].split()[-1]
    size = os.path.getsize(path) / 1e6
    return os.path.basename(path), size, x["mean"], x["user"] + x["system"]
_, plain_size, plain_wall, plain_cpu = figures(r[0])
print(f"{'file':<8} {'MB':>5} {'wall s':>7} {'MB/s':>7} {'ratio':>6} {'cpu s':>6} {'MB/s':>7} {'ratio':>6}")
for x in r:
    name, size, wall, cpu = figures(x)
    print(f"{name:<8} {size:5.1f} {wall:7.3f} {size / wall:7.1f} {(plain_size / plain_wall) / (size / wall):6.2f}"
          f" {cpu:6.3f} {size / cpu:7.1f} {(plain_size / plain_cpu) / (size / cpu):6.2f}")
PY
for f in "$work"/big.*; do
  echo "peak memory $(basename "$f"): $(/usr/bin/time -f %M "$scrivo" "$f" 2>&1 >/dev/null | tail -1) KiB"
done
