#!/usr/bin/env python3
"""Writes a flat OpenDocument presentation for LibreOffice to turn into .ppt.

  make_deck.py fixture        the test deck: English and Japanese slides with notes
  make_deck.py bench N        N slides of five bullets and a note each
Then: soffice --headless --convert-to ppt deck.fodp
"""
import sys
from xml.sax.saxutils import escape

HEAD = '''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:automatic-styles>
<style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="28cm" fo:page-height="21cm" style:print-orientation="landscape"/></style:page-layout>
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"/></office:master-styles>
<office:body><office:presentation>
'''
TAIL = '</office:presentation></office:body></office:document>\n'
BREAK = '\n'  # a line break within a paragraph


def para(text):
    return '<text:p>%s</text:p>' % '<text:line-break/>'.join(escape(t) for t in text.split(BREAK))


def slide(number, title, bullets, notes):
    s = '<draw:page draw:name="page%d" draw:master-page-name="Default">' % number
    s += ('<draw:frame presentation:class="title" svg:x="2cm" svg:y="1cm" svg:width="24cm" '
          'svg:height="3cm"><draw:text-box>%s</draw:text-box></draw:frame>' % para(title))
    items = ''.join('<text:list-item>%s</text:list-item>' % para(b) for b in bullets)
    s += ('<draw:frame presentation:class="outline" svg:x="2cm" svg:y="5cm" svg:width="24cm" '
          'svg:height="14cm"><draw:text-box><text:list>%s</text:list></draw:text-box></draw:frame>' % items)
    if notes:
        s += ('<presentation:notes><draw:frame presentation:class="notes" svg:x="2cm" svg:y="14cm" '
              'svg:width="17cm" svg:height="12cm"><draw:text-box>%s</draw:text-box></draw:frame>'
              '</presentation:notes>' % para(notes))
    return s + '</draw:page>\n'


def main():
    if sys.argv[1:2] == ['fixture']:
        slides = [("Quarterly Report", ["Sales grew by 12%", "Costs fell" + BREAK + "in every region"],
                   "Mention the new office"),
                  ("四半期報告", ["売上は12%増加", "コストは減少"], "新しい事務所について話す"),
                  ("Mixed 日本語 Title", ["English bullet", "日本語の箇条書き"], "Notes ノート")]
    elif sys.argv[1:2] == ['bench'] and len(sys.argv) == 3:
        slides = [("Slide %d of the benchmark deck" % i,
                   ["Point %d.%d with some words to make the line longer" % (i, j) for j in range(1, 6)],
                   "Speaker notes for slide %d" % i) for i in range(1, int(sys.argv[2]) + 1)]
    else:
        sys.exit(__doc__)
    sys.stdout.write(HEAD + ''.join(slide(i + 1, *s) for i, s in enumerate(slides)) + TAIL)


main()
