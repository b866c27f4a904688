#!/usr/bin/env python3
"""Writes a PDF of about SIZE megabytes whose cross-reference data is broken
the way damaged files are: the table gone (`--no-xref`) or every offset two
bytes off (default); `--intact` writes the same file undamaged, for comparison.
Each page shows lines of text through a Flate stream.
    make_damaged.py SIZE_MB OUT [--no-xref | --intact]"""
import sys
import zlib
import random

size_mb, out = float(sys.argv[1]), sys.argv[2]
no_xref = "--no-xref" in sys.argv
random.seed(1)
words = "the quick brown fox jumps over a lazy dog while seven wizards box".split()

parts = [b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"]
offsets = {}
pos = len(parts[0])


def add(n, body):
    global pos
    data = b"%d 0 obj\n" % n + body + b"\nendobj\n"
    offsets[n] = pos
    parts.append(data)
    pos += len(data)


add(3, b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
kids = []
n = 4
target = int(size_mb * 1e6)
while pos < target:
    lines = []
    for i in range(40):
        text = " ".join(random.choice(words) for _ in range(10))
        lines.append("BT /F1 10 Tf 72 %d Td (%s) Tj ET" % (760 - 18 * i, text))
    # Noise that compresses poorly keeps the file large and the scan honest.
    stream = zlib.compress(("\n".join(lines) + "\n%" + "".join(random.choice("abcdefghij") for _ in range(1500))).encode())
    add(n + 1, b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(stream) + stream + b"\nendstream")
    add(n, b"<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 3 0 R >> >> /Contents %d 0 R >>" % (n + 1))
    kids.append(n)
    n += 2
add(2, b"<< /Type /Pages /Kids [" + b" ".join(b"%d 0 R" % k for k in kids) + b"] /Count %d >>" % len(kids))
add(1, b"<< /Type /Catalog /Pages 2 0 R >>")
body = b"".join(parts)
shift = 0 if no_xref or "--intact" in sys.argv else 2
xref = pos
table = [b"xref\n0 %d\n0000000000 65535 f \n" % n]
for k in range(1, n):
    table.append(b"%010d 00000 n \n" % (offsets[k] + shift) if k in offsets else b"0000000000 65535 f \n")
trailer = b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (n, xref)
with open(out, "wb") as f:
    f.write(body + (trailer.replace(b"startxref\n%d" % xref, b"startxref\n0") if no_xref else b"".join(table) + trailer))
