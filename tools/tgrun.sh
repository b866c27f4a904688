#!/bin/sh
# tgrun.sh DOCUMENT
# Run by scrivodrop for every dropped HTML document (a name ending in htm or
# html), in a private folder of its own: writes the document's text to temp.txt
# in the current folder, which scrivodrop then moves beside the document. Edit
# to taste; keep the contract: one argument in, temp.txt out, exit status 0
# only when the text is complete (on failure no temp.txt is left).
#
# tagshed and scrivo are taken from this script's own folder if they are there,
# else from the bin folder of the installation the script belongs to
# (share/scrivo-toolkit/ -> bin/), else from PATH.
# tagshed drops the tags; entities such as &eacute; become UTF-8 when the page
# itself is valid UTF-8 (tagshed /utf8), else ISO 8859-1 bytes, so the text
# stays in one encoding. It then goes through "scrivo -s", which reads the encoding the page
# was written in (a UTF-8 page is found as UTF-8) and writes Shift_JIS, as
# scrun.sh does: the books of a group never mix encodings. Use -e, -j or -u
# in both scripts for EUC-JP, JIS or UTF-8.
# The script's folder, found without any outside program.
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
find_program() {
  if [ -x "$here/$1" ]; then
    echo "$here/$1"
  elif [ -x "$here/../../bin/$1" ]; then
    echo "$here/../../bin/$1"
  elif ! command -v "$1"; then
    echo "tgrun.sh: $1 is not installed beside this script or on PATH" >&2
    return 1
  fi
}
tagshed=$(find_program tagshed) || exit 127
scrivo=$(find_program scrivo) || exit 127

if [ "$#" -ne 1 ]; then
  echo "usage: tgrun.sh DOCUMENT" >&2
  exit 2
fi
fail() {
  rm -f page.txt temp.part
  echo "tgrun.sh: $1" >&2
  exit 1
}

rm -f temp.txt page.txt temp.part
# The document is read through a redirection, so no name can turn into an option.
mode=/ansi
if iconv -f UTF-8 -t UTF-8 < "$1" > /dev/null 2>&1; then mode=/utf8; fi
"$tagshed" "$mode" < "$1" > page.txt || fail "tagshed failed on $1"
"$scrivo" -s page.txt > temp.part || fail "scrivo failed on the text of $1"
if [ "$(head -c 8192 temp.part | head -n 1)" = "error in page.txt" ]; then
  fail "scrivo could not convert the text of $1"
fi
rm -f page.txt
mv -f temp.part temp.txt
