#!/usr/bin/env python3
"""Writes a plain Shift_JIS text of about MB megabytes from the paragraphs the
Japanese word-processor benchmark documents are made of (CR LF lines).
  make_plain.py OUT.txt MB
"""
import sys

p = ["吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。",
     "The quick brown fox jumps over the lazy dog; 一九〇五年, Tokyo.",
     "本書は、古い文書を読みやすいテキストに変えるための手引きです。表と罫線も含みます。",
     "Chapter 2: old word processors kept their text in blocks and cells."]
out, n, i = [], 0, 0
while n < float(sys.argv[2]) * 1000000:
    s = (p[i % 4] + "\r\n").encode("cp932")
    out.append(s)
    n += len(s)
    i += 1
open(sys.argv[1], "wb").write(b"".join(out))
