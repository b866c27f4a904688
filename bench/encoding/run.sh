#!/usr/bin/env bash
# Compares scrivo's encoding conversions with nkf and iconv on a 20 MB text.
#   bench/encoding/run.sh [megabytes]
# Needs the release build (cmake --preset release && cmake --build --preset release).
set -euo pipefail
cd "$(dirname "$0")/../.."
mb=${1:-20}
scrivo=${SCRIVO:-$PWD/build/release/converter/main/scrivo}
[ -x "$scrivo" ] || { echo "build the release preset first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 bench/encoding/gen_text.py - "$mb" > "$work/sjis.txt"
# EUC-JP text with half-width katakana reads as Shift_JIS by the detection
# rules (0x8E is a byte only Shift_JIS uses), so the EUC-JP form has none.
python3 bench/encoding/gen_text.py - "$mb" nokana | iconv -f CP932 -t EUC-JP > "$work/euc.txt"
iconv -f CP932 -t UTF-8 "$work/sjis.txt" > "$work/utf8.txt"
ls -l "$work"

run() {  # name, then the three commands: scrivo, nkf, iconv
  echo "### $1"
  hyperfine -N -w 2 -r 10 --export-markdown "$work/$1.md" \
    -n scrivo "$2" -n nkf "$3" -n iconv "$4" 2>&1 | grep -E 'Time|±|faster|scrivo|nkf|iconv' || true
}
# hyperfine -N runs without a shell, so every command writes to stdout, which
# hyperfine discards.
run to-euc    "$scrivo -e $work/sjis.txt"  "nkf -S -e $work/sjis.txt"     "iconv -f CP932 -t EUC-JP $work/sjis.txt"
run to-jis    "$scrivo -j $work/sjis.txt"  "nkf -S -j $work/sjis.txt"     "iconv -c -f CP932 -t ISO-2022-JP $work/sjis.txt"
run to-utf8   "$scrivo -u $work/sjis.txt"  "nkf -S -w $work/sjis.txt"     "iconv -f CP932 -t UTF-8 $work/sjis.txt"
run from-euc  "$scrivo $work/euc.txt"      "nkf -E -s $work/euc.txt"      "iconv -f EUC-JP -t CP932 $work/euc.txt"
run from-utf8 "$scrivo $work/utf8.txt"     "nkf -W -s $work/utf8.txt"     "iconv -f UTF-8 -t CP932 $work/utf8.txt"

echo "### peak memory (max RSS, KB)"
for args in "-e sjis.txt" "-j sjis.txt" "-u sjis.txt" "euc.txt" "utf8.txt"; do
  set -- $args
  file=${!#}
  opts=${args% *}
  [ "$opts" = "$args" ] && opts=""
  /usr/bin/time -f "scrivo $args: %M KB" "$scrivo" $opts "$work/$file" > /dev/null
done
