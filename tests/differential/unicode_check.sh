#!/usr/bin/env bash
# The same multi-script text (tests/support/multiscript.txt), as plain UTF-8,
# UTF-16 and in every document made from it by real software, comes out of
# "scrivo -u" with every line whole: nothing lost, nothing replaced. White
# space is left out of the comparison (a PDF page breaks long lines).
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../.."
scrivo="$(realpath "$1")"
source_text="$root/tests/support/multiscript.txt"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$source_text" "$work/utf8.txt"
{ printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$source_text"; } > "$work/utf16.txt"
{ printf '\xfe\xff'; iconv -f UTF-8 -t UTF-16BE "$source_text"; } > "$work/utf16be.txt"
failed=0
check() {
  local doc=$1 out
  out=$("$scrivo" -u "$doc" | tr -d ' \t\r\n')
  while IFS= read -r line; do
    if ! grep -qF -- "$(tr -d ' \t' <<< "$line")" <<< "$out"; then
      echo "lost in $doc: $line"
      failed=1
    fi
  done < "$source_text"
}
for doc in "$work"/utf8.txt "$work"/utf16.txt "$work"/utf16be.txt; do check "$doc"; done
while read -r doc; do
  case "$doc" in ''|'#'*) continue ;; esac
  check "$root/$doc"
done < "$here/unicode_corpus.txt"
exit $failed
