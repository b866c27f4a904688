#!/usr/bin/env python3
"""Writes a long English and Japanese text (about 200 pages once LibreOffice sets it)."""
import sys

english = ("Plain text lasts. A book kept as plain text can be read on any machine, searched "
           "with any tool and put on a CD with hundreds of others. ")
japanese = "文書をテキストに変換すると、どの機械でも読むことができます。多くの本を一枚のCDにまとめることもできます。"

pages = int(sys.argv[1]) if len(sys.argv) > 1 else 200
with open(sys.argv[2] if len(sys.argv) > 2 else "book.txt", "w", encoding="utf-8") as out:
    for page in range(pages):
        out.write(f"Chapter {page + 1}\n\n")
        for para in range(10):
            out.write(english * 3 + "\n\n" if para % 2 == 0 else japanese * 3 + "\n\n")
