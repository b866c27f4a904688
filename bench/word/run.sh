#!/usr/bin/env bash
# Speed and memory of the Word and RTF readers against antiword and catdoc.
# Makes a ~200-page Word 97 document and its RTF form with LibreOffice (in a
# temporary folder, nothing committed) and times each program with hyperfine.
#   bench/word/run.sh [path/to/scrivo]     (default: build/release/converter/main/scrivo)
set -euo pipefail
cd "$(dirname "$0")/../.."
scrivo=$(realpath "${1:-build/release/converter/main/scrivo}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# About 200 pages: 1000 paragraphs of English and Japanese text, with a table
# and a hyperlink now and then.
python3 bench/word/make_book.py "$work/book.html" 1000
profile="file://$work/profile"
soffice -env:UserInstallation="$profile" --headless --infilter="HTML (StarWriter)" \
  --convert-to doc:"MS Word 97" --outdir "$work" "$work/book.html" >/dev/null 2>&1
soffice -env:UserInstallation="$profile" --headless --infilter="HTML (StarWriter)" \
  --convert-to rtf --outdir "$work" "$work/book.html" >/dev/null 2>&1
ls -l "$work/book.doc" "$work/book.rtf"

for doc in book.doc book.rtf; do
  f="$work/$doc"
  echo "== $doc ($(stat -c %s "$f") bytes)"
  cmds=("$scrivo $f" "catdoc $f")
  [ "$doc" = book.doc ] && cmds+=("antiword $f")
  hyperfine -N --warmup 3 --min-runs 20 --export-markdown "$work/$doc.md" \
    --export-json "$work/$doc.json" "${cmds[@]}" >/dev/null
  cat "$work/$doc.md"
  # CPU time (user + system) weighs less on a shared machine than wall time.
  python3 - "$work/$doc.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
for x in r:
    print(f"{x['command'].split()[0].split('/')[-1]}: median {x['median']*1000:.1f} ms, "
          f"CPU {(x['user'] + x['system'])*1000:.1f} ms, "
          f"speed ratio (median) {x['median'] / r[0]['median']:.2f}")
PY
  for c in "${cmds[@]}"; do
    kb=$( { /usr/bin/time -f %M $c >/dev/null; } 2>&1 | tail -1)
    echo "peak memory: $c: ${kb} KB"
  done
done
