# Shared by the batch scripts: a work folder, failures, processes.
work=$(mktemp -d)
cleanup() { rm -rf "$work"; }
trap 'cleanup' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# The children of process $1, one id a line.
children_of() {
  local stat line rest ppid
  for stat in /proc/[0-9]*/stat; do
    read -r line <"$stat" 2>/dev/null || continue
    rest=${line##*) }
    read -r _ ppid _ <<<"$rest"
    [ "$ppid" = "$1" ] && { stat=${stat%/stat}; echo "${stat#/proc/}"; }
  done
  return 0
}
# True while process $1 exists and is not a zombie.
running() {
  local line rest
  read -r line <"/proc/$1/stat" 2>/dev/null || return 1
  rest=${line##*) }
  [ "${rest%% *}" != Z ]
}
# Waits up to $1 seconds for command $2... to succeed.
wait_for() {
  local tenths=$(($1 * 10))
  shift
  while ! "$@"; do
    tenths=$((tenths - 1))
    [ "$tenths" -gt 0 ] || return 1
    sleep 0.1
  done
}
