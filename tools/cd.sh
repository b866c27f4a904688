#!/bin/sh
# Writes cdinfo.txt in the current folder: the devices the CD writer program
# finds ("wodim -scanbus", or cdrskin's equivalent). libravo runs it at start-up
# when cdinfo.txt is missing and offers every line that names a "CD-ROM" after
# its device address (such as "	0,1,0	  1) 'HL-DT-ST' 'DVDRAM' '1.00' Removable CD-ROM")
# in its CDR DRIVE SELECTOR.
# When no scan is possible (no writer program, no access to the devices)
# nothing is written, so the next start of libravo scans again.
set -u

if command -v wodim >/dev/null 2>&1; then
  scanner=wodim
elif command -v cdrskin >/dev/null 2>&1; then
  scanner=cdrskin
else
  echo "cd.sh: neither wodim nor cdrskin is installed (Debian package wodim)" >&2
  exit 127
fi

# Written under another name first: libravo may read cdinfo.txt while this runs.
# A fresh name made by mktemp: nothing planted in the folder is written through.
partial=$(mktemp "cdinfo.txt.XXXXXX") || exit 1
trap 'rm -f -- "$partial"' EXIT INT TERM
if ! "$scanner" -scanbus >"$partial" 2>/dev/null; then
  echo "cd.sh: $scanner could not scan for CD writers" >&2
  exit 1
fi
chmod "$(printf '%o' $((0666 & ~$(umask))))" "$partial" 2>/dev/null
mv -f -T -- "$partial" cdinfo.txt
trap - EXIT INT TERM
exit 0
