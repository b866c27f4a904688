#!/usr/bin/env bash
# Converts every document in corpus.txt with the scrivo given as $1 and
# compares its Shift_JIS, EUC-JP and JIS output with expected/ byte for byte.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../.."
scrivo="$(realpath "$1")"
failed=0
while read -r doc; do
  case "$doc" in ''|'#'*) continue ;; esac
  name="${doc//\//_}"
  for mode in s e j; do
    if ! (cd "$root" && "$scrivo" "-$mode" "$doc") | cmp -s - "$here/expected/$name.$mode"; then
      echo "differs: -$mode $doc"
      failed=1
    fi
  done
done < "$here/corpus.txt"
exit $failed
