#!/usr/bin/env python3
"""Writes an HTML book for LibreOffice to turn into .doc and .rtf: PARAGRAPHS
paragraphs of English and Japanese text (1000 give about 200 pages), with a
table and a hyperlink now and then.
  make_book.py OUT.html [PARAGRAPHS]
"""
import sys

en = ("The reading room opens at nine and closes at five; members may borrow up to "
      "six books at a time and keep them for three weeks. ")
ja = "図書館の閲覧室は九時に開き、五時に閉まります。会員は一度に六冊まで借りられます。"
count = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
out = ['<html><head><meta charset="utf-8"></head><body>']
for i in range(count):
    out.append(f"<p>{i + 1}. {en * 2}{ja}</p>")
    if i % 50 == 0:
        out.append('<p>See <a href="https://example.com/">the catalogue</a>.</p>')
        out.append("<table><tr><td>Shelf</td><td>%d</td></tr></table>" % i)
out.append("</body></html>")
open(sys.argv[1], "w", encoding="utf-8").write("\n".join(out))
