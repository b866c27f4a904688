#!/usr/bin/env python3
"""Generates converter/readers/pdf/glyph_unicode.inc: the Adobe Glyph List
(glyph name -> Unicode) and the Unicode of every code of PDF's simple-font
encodings (Standard, MacRoman, WinAnsi, Symbol, ZapfDingbats), and the
ZapfDingbats glyph names (a1 ... a191) in Unicode.

Sources: the Adobe Glyph List and TeX's extensions of it (texglyphlist.txt:
the names of the TeX fonts' built-in encodings, such as epsilon1, prime and
angbracketleft; they fill names the list lacks or gives only a private-use
character) as Debian's TeX Live ships them, with the sized forms of the
math extension encoding (texmext.enc), and the Standard, Symbol and Dingbats vectors as Debian's
Ghostscript ships them; MacRoman and WinAnsi through Python's codecs; the
Unicode of the Dingbats codes as Debian's xfonts-encodings ships it (its
private-use ornaments 0x80..0x8D are U+2768..U+2775 since Unicode 3.2).
Run: python3 scripts/gen-pdf-glyph-tables.py > converter/readers/pdf/glyph_unicode.inc
"""
import glob
import gzip
import re

AGL_DIR = "/usr/share/texlive/texmf-dist/fonts/map/glyphlist/"
GS_INIT = sorted(glob.glob("/usr/share/ghostscript/*/Resource/Init/"))[-1]


def read_list(path):
    names = {}
    for line in open(path, encoding="ascii"):
        if line.startswith("#") or ";" not in line:
            continue
        name, cps = line.strip().split(";")
        names.setdefault(name, [int(c, 16) for c in cps.split()])
    return names


def read_encoding(path):
    """The 256 glyph names of a Ghostscript encoding vector written as names
    ("StandardEncoding 0 N getinterval" copies N .notdef codes)."""
    text = re.sub(r"%[^\n]*", "", open(path, encoding="latin-1").read())
    text = text[text.index("Encoding") + len("Encoding"):]
    text = re.sub(r"StandardEncoding 0 (\d+) getinterval aload pop",
                  lambda m: " /.notdef" * int(m.group(1)), text)
    names = re.findall(r"/([A-Za-z0-9_.]+)", text)
    return (names + [".notdef"] * 256)[:256]


def codec_encoding(codec, std):
    """Codes 0x20..0x7E as Standard has them (quotes aside), the rest through a codec."""
    cps = []
    for code in range(256):
        if code < 0x20:
            cps.append(0)
            continue
        try:
            ch = bytes([code]).decode(codec)
            cps.append(ord(ch) if ord(ch) >= 0x20 and not 0x7F <= ord(ch) < 0xA0 else 0)
        except UnicodeDecodeError:
            cps.append(0)
    return cps


def dingbats_unicode():
    """Code -> Unicode of the Dingbats encoding, from the X11 encoding file."""
    cps = [0] * 256
    text = gzip.open("/usr/share/fonts/X11/encodings/adobe-dingbats.enc.gz", "rt", encoding="ascii").read()
    text = text[text.index("STARTMAPPING unicode"):]
    for code, cp in re.findall(r"^0x([0-9A-F]{2}) 0x([0-9A-F]{4})", text, re.M):
        cps[int(code, 16)] = int(cp, 16)
    for code in range(0x80, 0x8E):
        cps[code] = 0x2768 + code - 0x80
    return cps


def is_private(cps):
    return all(0xE000 <= c <= 0xF8FF for c in cps)


def read_tex_list(path):
    """TeX's names: each value lists alternatives (commas), each a sequence
    (blanks); the first alternative without private-use characters counts."""
    names = {}
    for line in open(path, encoding="ascii"):
        if line.startswith("#") or ";" not in line:
            continue
        name, value = line.strip().split(";")
        for alternative in value.split(","):
            cps = [int(c, 16) for c in alternative.split()]
            if cps and not any(0xE000 <= c <= 0xF8FF or 0xD800 <= c <= 0xDFFF for c in cps):
                names.setdefault(name, cps)
                break
    return names


agl = read_list(AGL_DIR + "glyphlist.txt")
for name, cps in read_tex_list(AGL_DIR + "texglyphlist.txt").items():
    # The compound-word mark (a zero-width non-joiner) shows nothing and
    # would only leave invisible characters, or "?" in Shift_JIS, in the text.
    if cps == [0x200C]:
        continue
    if name not in agl or is_private(agl[name]):
        agl[name] = cps

# The sized forms of the math extension font (cmex: summationtext,
# integraldisplay, parenleftBig, hatwide) are the characters of their base
# names; its pieces (radicaltp, arrowvertex) have none and are left out.
SIZE_SUFFIXES = ("display", "text", "bigg", "Bigg", "big", "Big", "widest", "wider", "wide")
BASE_ALIASES = {"contintegral": "contourintegral", "hat": "circumflex"}
TEX_MATH_EXTENSION = "/usr/share/texlive/texmf-dist/fonts/enc/dvips/base/texmext.enc"
for name in re.findall(r"/([A-Za-z]+)", open(TEX_MATH_EXTENSION, encoding="ascii").read()):
    base = next((name[:-len(s)] for s in SIZE_SUFFIXES if name.endswith(s) and len(name) > len(s)), None)
    base = BASE_ALIASES.get(base, base)
    if name not in agl and base in agl and not is_private(agl[base]):
        agl[name] = agl[base]

std = read_encoding(GS_INIT + "gs_std_e.ps")
symbol = read_encoding(GS_INIT + "gs_sym_e.ps")
encodings = {
    "Standard": [agl[n][0] if n in agl else 0 for n in std],
    "MacRoman": codec_encoding("mac_roman", std),
    "WinAnsi": codec_encoding("cp1252", std),
    "Symbol": [agl[n][0] if n in agl else 0 for n in symbol],
    "ZapfDingbats": dingbats_unicode(),
}
dingbats = read_encoding(GS_INIT + "gs_dbt_e.ps")
dingbat_names = {n: encodings["ZapfDingbats"][code] for code, n in enumerate(dingbats)
                 if n not in (".notdef", "space") and encodings["ZapfDingbats"][code]}


def utf8_literal(cps):
    return "".join("\\x%02X" % b for b in "".join(map(chr, cps)).encode("utf-8"))


print("// Generated by scripts/gen-pdf-glyph-tables.py; do not edit.")
print("// Adobe Glyph List and TeX's names: name, UTF-8 text; sorted by name (byte order).")
print("constexpr GlyphName kAdobeGlyphList[] = {")
for name in sorted(agl, key=lambda n: n.encode()):
    print('    {"%s", "%s"},' % (name, utf8_literal(agl[name])))
print("};")
for enc, names in encodings.items():
    cps = names
    print("// %s encoding: Unicode of codes 0..255 (0 = no glyph)." % enc)
    print("constexpr std::array<char32_t, 256> k%sUnicode = {" % enc)
    for row in range(0, 256, 8):
        print("    " + " ".join("0x%04X," % c for c in cps[row:row + 8]))
    print("};")
print("// ZapfDingbats glyph names: name, UTF-8 text; sorted by name (byte order).")
print("constexpr GlyphName kDingbatsGlyphList[] = {")
for name in sorted(dingbat_names, key=lambda n: n.encode()):
    print('    {"%s", "%s"},' % (name, utf8_literal([dingbat_names[name]])))
print("};")
