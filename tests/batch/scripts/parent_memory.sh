#!/usr/bin/env bash
# A large text must not make scrivo expand it in memory: a text of 20 MB of
# control characters is 120 MB as JSON, and the record is written as it is
# made instead of held whole; with --isolate the worker's reply is read into
# one buffer of its size. Memory is bounded per allocation in sanitizer
# builds (their address space cannot be limited) and by the address space
# otherwise; a parent that outgrows it aborts and later documents lose their
# records.
#   parent_memory.sh SCRIVO SANITIZED(ON|OFF)
set -u
scrivo=$1
sanitized=$2
. "$(dirname "$0")/common.sh"
head -c 20000000 /dev/zero | tr '\0' '\1' >"$work/controls.txt"
printf 'small\n' >"$work/small.txt"

run() {
  if [ "$sanitized" = ON ]; then
    ASAN_OPTIONS="${ASAN_OPTIONS:-}:max_allocation_size_mb=100" "$scrivo" "$@"
  else
    (ulimit -v 200000 && "$scrivo" "$@")
  fi
}
for mode in "" --isolate; do
  run --json $mode "$work/controls.txt" "$work/small.txt" >"$work/out" 2>"$work/err" ||
    fail "--json $mode: exit $?: $(head -c 2000 "$work/err")"
  [ "$(wc -l <"$work/out")" = 2 ] || fail "--json $mode: $(wc -l <"$work/out") records"
  head -n 1 "$work/out" | grep -q '^{"path":"[^"]*controls.txt","format":"Text","ok":true' || fail "--json $mode: first record"
  # 20,000,000 characters, six bytes each, and the record's other fields.
  size=$(head -n 1 "$work/out" | wc -c)
  [ "$size" -gt 120000000 ] && [ "$size" -lt 120001000 ] || fail "--json $mode: first record of $size bytes"
  tail -n 1 "$work/out" | grep -q '"ok":true,"error":null,.*"text":"small\\r\\n"' || fail "--json $mode: second record"
done
echo "parent_memory: ok"
