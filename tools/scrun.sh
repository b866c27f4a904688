#!/bin/sh
# scrun.sh DOCUMENT
# Run by scrivodrop for every dropped document that is not HTML, in a private
# folder of its own: writes the document's text to temp.txt in the current
# folder, which scrivodrop then moves beside the document. Edit to taste; keep
# the contract: one argument in, temp.txt out, exit status 0 only when the text
# is complete (on failure no temp.txt is left).
#
# scrivo is taken from this script's own folder if it is there, else from the
# bin folder of the installation the script belongs to (share/scrivo-toolkit/
# -> bin/), else from PATH.
# Options passed: -s, Shift_JIS text (scrivo's default, written out so it is
# easy to change): the encoding the book compiler expects, and the one
# tgrun.sh gives too, so a group never mixes encodings. Use -e for EUC-JP, -j
# for JIS or -u for UTF-8 (in both scripts). No -f: the text goes to standard
# output, here temp.txt, and scrivodrop names the final file.
# The script's folder, found without any outside program.
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
if [ -x "$here/scrivo" ]; then
  scrivo=$here/scrivo
elif [ -x "$here/../../bin/scrivo" ]; then
  scrivo=$here/../../bin/scrivo
elif ! scrivo=$(command -v scrivo); then
  echo "scrun.sh: scrivo is not installed beside this script or on PATH" >&2
  exit 127
fi

if [ "$#" -ne 1 ]; then
  echo "usage: scrun.sh DOCUMENT" >&2
  exit 2
fi
doc=$1
# A name, never an option.
case $doc in
  -*) doc=./$doc ;;
esac
# scrivo reads * and ? as a pattern that could match other files; give it a
# link with a plain name and the document's extension instead.
case $doc in
  *[*?]*)
    case $doc in
      /*) target=$doc ;;
      *) target=$PWD/$doc ;;
    esac
    name=${doc##*/}
    ext=
    case $name in
      *.*) ext=.${name##*.} ;;
    esac
    case $ext in
      *[*?]*) ext= ;;
    esac
    tmp=$(mktemp -d) || exit 1
    trap 'rm -rf "$tmp"' EXIT
    ln -s "$target" "$tmp/document$ext" || exit 1
    doc=$tmp/document$ext
    ;;
esac

rm -f temp.txt temp.part temp.err
if ! "$scrivo" -s "$doc" > temp.part; then
  rm -f temp.part temp.err
  echo "scrun.sh: scrivo failed on $1" >&2
  exit 1
fi
# scrivo names a document it cannot read on standard output, and ends with
# status 0 all the same: its whole output is then exactly "error in <name>"
# and a line feed. The whole output is compared, byte for byte, so that a
# name holding a line break is judged as any other.
printf 'error in %s\n' "$doc" > temp.err || exit 1
if cmp -s temp.part temp.err; then
  rm -f temp.part temp.err
  echo "scrun.sh: scrivo could not convert $1" >&2
  exit 1
fi
rm -f temp.err
mv -f temp.part temp.txt
