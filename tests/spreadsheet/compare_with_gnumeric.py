#!/usr/bin/env python3
"""Shows where Gnumeric displays the cells of format_cases.tsv differently.

Writes a Gnumeric workbook with one cell per case (the value under the case's
format code, a wide column), lets `ssconvert -O format=preserve` print the
cells as displayed, and lists the cases whose text differs from the expected
one. Gnumeric writes U+2212 for a minus sign; it is compared as '-'.
Usage: python3 compare_with_gnumeric.py [format_cases.tsv]
"""
import html
import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "format_cases.tsv")
cases = []
for line in open(path, encoding="utf-8").read().split("\n"):
    if "\t" not in line:
        continue
    code, value, expected = line.split("\t", 2)
    if value.lower() in ("nan", "inf", "-inf") or abs(float(value)) > 1e200:
        continue  # not a value a cell can hold
    cases.append((code, value, expected))

cells = "\n".join(
    '<gnm:Cell Row="%d" Col="0" ValueType="40" ValueFormat="%s">%s</gnm:Cell>'
    % (row, html.escape(code, quote=True), value)
    for row, (code, value, _) in enumerate(cases))
workbook = f"""<?xml version="1.0" encoding="UTF-8"?>
<gnm:Workbook xmlns:gnm="http://www.gnumeric.org/v10.dtd">
<gnm:SheetNameIndex><gnm:SheetName>Cases</gnm:SheetName></gnm:SheetNameIndex>
<gnm:Sheets><gnm:Sheet><gnm:Name>Cases</gnm:Name>
<gnm:MaxCol>0</gnm:MaxCol><gnm:MaxRow>{len(cases) - 1}</gnm:MaxRow>
<gnm:Cols DefaultSizePts="48"><gnm:ColInfo No="0" Unit="600"/></gnm:Cols>
<gnm:Cells>{cells}</gnm:Cells></gnm:Sheet></gnm:Sheets></gnm:Workbook>"""

with tempfile.TemporaryDirectory() as work:
    source = os.path.join(work, "cases.gnumeric")
    target = os.path.join(work, "cases.txt")
    open(source, "w", encoding="utf-8").write(workbook)
    subprocess.run(["ssconvert", "-O", "format=preserve quoting-mode=never", source, target],
                   check=True, stderr=subprocess.DEVNULL)
    shown = open(target, encoding="utf-8").read().replace("\u2212", "-").split("\n")

same = 0
for (code, value, expected), gnumeric in zip(cases, shown):
    if gnumeric == expected:
        same += 1
    else:
        print(f"{code!r:45} {value:>16}  ours {expected!r:28} gnumeric {gnumeric!r}")
print(f"{same} of {len(cases)} cases display as Gnumeric displays them")
