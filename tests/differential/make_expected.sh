#!/usr/bin/env bash
# Writes expected/<name>.s|.e|.j: the Shift_JIS, EUC-JP and JIS output of
# every document in corpus.txt whose path contains $2 (all when absent), from
# the scrivo given as $1. Run it only when an output is meant to change, and
# say why in the commit.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../.."
scrivo="$(realpath "$1")"
mkdir -p "$here/expected"
grep -v '^#' "$here/corpus.txt" | while read -r doc; do
  [ -n "$doc" ] || continue
  case "$doc" in *"${2:-}"*) ;; *) continue ;; esac
  name="${doc//\//_}"
  for mode in s e j; do
    (cd "$root" && "$scrivo" "-$mode" "$doc") > "$here/expected/$name.$mode"
  done
done
