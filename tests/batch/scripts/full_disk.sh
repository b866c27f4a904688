#!/usr/bin/env bash
# --json onto a disk that fills: the error is reported, the exit status is 1,
# and the output file holds only whole records (the one cut off is cut back
# and the message says so). A small tmpfs is the full disk: root only.
#   full_disk.sh SCRIVO
set -u
scrivo=$1
. "$(dirname "$0")/common.sh"
[ "$(id -u)" = 0 ] || { echo "full_disk: needs root to mount a small file system"; exit 77; }
mkdir "$work/disk"
mount -t tmpfs -o size=256k tmpfs "$work/disk" 2>/dev/null || { echo "full_disk: cannot mount a tmpfs"; exit 77; }
cleanup() { umount "$work/disk"; rm -rf "$work"; }
for i in 1 2 3 4 5 6 7 8 9; do head -c 60000 /dev/zero | tr '\0' 'a' >"$work/doc$i.txt"; done

for options in "--json" "--json --jobs=2 --isolate"; do
  rm -f "$work/disk/records.jsonl"
  # shellcheck disable=SC2086
  "$scrivo" $options "$work"/doc?.txt >"$work/disk/records.jsonl" 2>"$work/err"
  code=$?
  [ "$code" = 1 ] || fail "$options: exit $code"
  grep -q '^scrivo: cannot write standard output: No space left on device; the output was cut back to its last whole record$' \
    "$work/err" || fail "$options: $(cat "$work/err")"
  records=$(wc -l <"$work/disk/records.jsonl")
  [ "$records" -ge 1 ] && [ "$records" -lt 9 ] || fail "$options: $records records"
  [ "$(tail -c 1 "$work/disk/records.jsonl" | od -An -c | tr -d ' ')" = '\n' ] || fail "$options: last record cut off"
  /usr/bin/python3 -c 'import json, sys; [json.loads(line) for line in open(sys.argv[1], "rb")]' \
    "$work/disk/records.jsonl" || fail "$options: a record is not whole"
done
echo "full_disk: ok"
