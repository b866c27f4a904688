#!/usr/bin/env python3
"""Writes a CSV of ROWS rows by 8 columns (text, integers, decimals, percentages,
dates, Japanese text) for LibreOffice to turn into .xls:
  make_sheet.py 20000 > sheet.csv
  soffice --headless --infilter=CSV:44,34,76,1 --convert-to xls sheet.csv
"""
import sys

rows = int(sys.argv[1]) if len(sys.argv) > 1 else 20000
out = sys.stdout
out.write("Name,Count,Price,Share,Date,Total,Note,Code\n")
for i in range(rows):
    out.write(f"Item {i},{i * 7 % 1000},{i * 1.37 % 500:.2f},{i % 100}%,"
              f"20{10 + i % 15:02d}-{1 + i % 12:02d}-{1 + i % 28:02d},{i * 3.5:.1f},"
              f"東京の支店{i % 50}番,C{i:06d}\n")
