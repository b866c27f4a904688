#!/bin/sh
# tgrun.sh DOCUMENT
# Run by scrivodrop for every dropped HTML document (a name ending in htm or
# html): writes the document's text to temp.txt in the current directory, which
# scrivodrop then moves beside the document. Edit to taste; keep the contract:
# one argument in, temp.txt out.
#
# tagshed is taken from this script's own folder if it is there, else from the
# bin folder of the installation the script belongs to (share/scrivo-toolkit/
# -> bin/), else from PATH.
# Options passed: none, so entities such as &eacute; become ISO 8859-1 (ANSI)
# bytes. Put /ascii after "$tagshed" for code page 437 bytes (DOS consoles).
here=$(dirname -- "$0")
tagshed=tagshed
if [ -x "$here/tagshed" ]; then
  tagshed=$here/tagshed
elif [ -x "$here/../../bin/tagshed" ]; then
  tagshed=$here/../../bin/tagshed
fi

# The document is read through a redirection, so no name can turn into an option.
"$tagshed" < "$1" > temp.txt
