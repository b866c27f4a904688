#!/usr/bin/env bash
# SIGINT, SIGTERM or SIGHUP ends scrivo with 128 plus the signal, and nothing is left
# behind: isolated workers (one converting a document that hangs) are killed
# with it, and an interrupted -f write leaves no temporary file.
#   interrupt.sh SCRIVO (a test build: it answers SCRIVO_TEST_FAULTS)
set -u
scrivo=$1
. "$(dirname "$0")/common.sh"
export SCRIVO_TEST_FAULTS=hang=hang-me,stall-write=stall-here
printf 'never read\n' >"$work/hang-me.txt"
printf 'text\n' >"$work/other.txt"

# A script's background job ignores SIGINT; a user's scrivo does not.
start() { env --default-signal=INT "$@" & }
has_workers() { [ "$(children_of "$1" | wc -l)" -ge 2 ]; }

for signal in TERM INT; do
  start "$scrivo" --isolate --jobs=2 --timeout=0 "$work/hang-me.txt" "$work/hang-me.txt" "$work/other.txt" \
    >"$work/out" 2>"$work/err"
  pid=$!
  wait_for 30 has_workers "$pid" || fail "SIG$signal: no workers started"
  sleep 0.5  # both workers inside the hanging document
  workers=$(children_of "$pid")
  kill -"$signal" "$pid"
  wait "$pid"
  code=$?
  [ "$code" = $((128 + $(kill -l "$signal"))) ] || fail "SIG$signal: exit $code"
  for worker in $workers; do
    wait_for 10 eval "! running $worker" || fail "SIG$signal: worker $worker still runs"
  done
done

# A run to standard output has nothing to clean up, and ends the same way:
# an exit status (a shell cannot tell it from a death by the signal, a
# program's parent can).
for signal in TERM INT HUP; do
  code=$(python3 - "$scrivo" "$work/hang-me.txt" "$signal" <<'PY'
import signal, subprocess, sys, time
child = subprocess.Popen(sys.argv[1:3], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
time.sleep(0.5)  # inside the hanging document
child.send_signal(getattr(signal, "SIG" + sys.argv[3]))
print(child.wait(timeout=30))
PY
)
  [ "$code" = $((128 + $(kill -l "$signal"))) ] || fail "SIG$signal, standard output: status $code"
done

mkdir "$work/stall-here"
printf 'text\n' >"$work/stall-here/doc.text"
temporary() { compgen -G "$work/stall-here/.scrivo-*" >/dev/null; }
for signal in TERM INT; do
  start "$scrivo" -f "$work/stall-here/doc.text" >"$work/out" 2>"$work/err"
  pid=$!
  wait_for 30 temporary || fail "SIG$signal: no temporary file made"
  kill -"$signal" "$pid"
  wait "$pid"
  code=$?
  [ "$code" = $((128 + $(kill -l "$signal"))) ] || fail "SIG$signal, -f: exit $code"
  ! temporary || fail "SIG$signal, -f: $(ls -A "$work/stall-here")"
  [ ! -e "$work/stall-here/doc.txt" ] || fail "SIG$signal, -f: a text was written"
done
echo "interrupt: ok"
