#!/usr/bin/env python3
"""Writes a Shift_JIS text of about N MB (default 20): Japanese prose-like lines
of kanji, kana, half-width katakana and ASCII, CR LF line breaks.
  gen_text.py - MB [nokana]   (nokana: without half-width katakana)"""
import random
import sys

def main():
    size = int(float(sys.argv[2]) * 1_000_000) if len(sys.argv) > 2 else 20_000_000
    rnd = random.Random(932)
    # JIS X 0208 kanji only (leads 0x88..0xEA), which every converter maps.
    kanji = [chr(c) for c in range(0x4E00, 0x9FA0)
             if len(chr(c).encode("cp932", "ignore")) == 2 and 0x88 <= chr(c).encode("cp932")[0] <= 0xEA]
    kana = [chr(c) for c in range(0x3041, 0x3094)] + [chr(c) for c in range(0x30A1, 0x30F7)]
    half = [chr(c) for c in range(0xFF66, 0xFF9E)]
    if len(sys.argv) > 3 and sys.argv[3] == "nokana":
        half = kana
    words = ["scrivo", "text", "2026", "ABC", "book", "CD", "page", "(1)", "-", "..."]
    out = bytearray()
    while len(out) < size:
        parts = []
        for _ in range(rnd.randint(8, 30)):
            r = rnd.random()
            if r < 0.45:
                parts.append("".join(rnd.choice(kanji) for _ in range(rnd.randint(1, 3))))
            elif r < 0.8:
                parts.append("".join(rnd.choice(kana) for _ in range(rnd.randint(1, 4))))
            elif r < 0.85:
                parts.append("".join(rnd.choice(half) for _ in range(rnd.randint(1, 3))))
            else:
                parts.append(" " + rnd.choice(words) + " ")
        out += ("".join(parts) + "\u3002\r\n").encode("cp932")
    sys.stdout.buffer.write(bytes(out[:size]).rsplit(b"\r\n", 1)[0] + b"\r\n")

if __name__ == "__main__":
    main()
