#!/bin/sh
# scrun.sh DOCUMENT
# Run by scrivodrop for every dropped document that is not HTML: writes the
# document's text to temp.txt in the current directory, which scrivodrop then
# moves beside the document. Edit to taste; keep the contract: one argument
# in, temp.txt out.
#
# scrivo is taken from this script's own folder if it is there, else from the
# bin folder of the installation the script belongs to (share/scrivo-toolkit/
# -> bin/), else from PATH.
# Options passed: -s, Shift_JIS text (scrivo's default, written out so it is
# easy to change): the encoding the book compiler expects. Use -e for EUC-JP,
# -j for JIS or -u for UTF-8. No -f: the text goes to standard output, here
# temp.txt, and scrivodrop names the final file.
here=$(dirname -- "$0")
scrivo=scrivo
if [ -x "$here/scrivo" ]; then
  scrivo=$here/scrivo
elif [ -x "$here/../../bin/scrivo" ]; then
  scrivo=$here/../../bin/scrivo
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

"$scrivo" -s "$doc" > temp.txt
