#!/usr/bin/env bash
# A FIFO among the documents, named or in a --files-from list, is never opened
# for reading (that waits for a writer for ever): it gets its record, "not a
# regular file", and the batch goes on.
#   fifo.sh SCRIVO
set -u
scrivo=$1
. "$(dirname "$0")/common.sh"
mkfifo "$work/pipe"
printf 'after the pipe\n' >"$work/after.txt"
printf '%s\n' "$work/pipe" "$work/after.txt" >"$work/list"

printf 'error in %s\nafter the pipe\r\n' "$work/pipe" >"$work/expected"
for jobs in 1 2; do
  timeout 20 "$scrivo" -u --jobs=$jobs "$work/pipe" "$work/after.txt" >"$work/out" || fail "named, --jobs=$jobs: exit $?"
  cmp -s "$work/expected" "$work/out" || fail "named, --jobs=$jobs: $(cat -A "$work/out")"
  timeout 20 "$scrivo" --json --jobs=$jobs --files-from="$work/list" >"$work/out" || fail "listed, --jobs=$jobs: exit $?"
  [ "$(wc -l <"$work/out")" = 2 ] || fail "listed, --jobs=$jobs: $(cat "$work/out")"
  grep -q '"ok":false,"error":"not a regular file"' <(head -n 1 "$work/out") || fail "no FIFO record: $(cat "$work/out")"
  grep -q '"ok":true.*"text":"after the pipe\\r\\n"' <(tail -n 1 "$work/out") || fail "no text after the FIFO"
done
echo "fifo: ok"
