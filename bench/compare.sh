#!/usr/bin/env bash
# Makes the benchmark inputs afresh (LibreOffice, qpdf and the generators in
# bench/ and tests/) and prints one table: every format, its input size,
# scrivo's (or tagshed's) median time and peak memory, the peer's, and the
# ratio peer time / our time (higher is better for us), with the target.
#   bench/compare.sh [--quick]     (--quick: smaller inputs, for a smoke run)
# Times: hyperfine --warmup 1, 5 runs (median). Peak memory: /usr/bin/time -v.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
quick=0
[ "${1:-}" = --quick ] && quick=1
mb=20 paragraphs=1000 rows=20000 slides=100 pages=200 html_mb=50 html2text_mb=1
[ $quick = 1 ] && mb=2 paragraphs=100 rows=2000 slides=20 pages=20 html_mb=5 html2text_mb=0
build=build/bench-compare
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "building (release) ..." >&2
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCRIVO_GUI=OFF -DSCRIVO_WERROR=OFF >/dev/null
cmake --build "$build" -j2 --target scrivo tagshed jwp_document_writer >/dev/null
scrivo=$root/$build/converter/main/scrivo
tagshed=$root/$build/htmlfilter/tagshed
writer=$root/$build/tests/readers/ichitaro/jwp_document_writer
soffice=(soffice -env:UserInstallation="file://$work/profile" --headless)

echo "making inputs in $work ..." >&2
python3 bench/encoding/gen_text.py - "$mb" >"$work/sjis.txt"
python3 bench/encoding/gen_text.py - "$mb" nokana | iconv -f CP932 -t EUC-JP >"$work/euc.txt"
iconv -f CP932 -t UTF-8 "$work/sjis.txt" >"$work/utf8.txt"

python3 bench/word/make_book.py "$work/book.html" "$paragraphs"
"${soffice[@]}" --infilter="HTML (StarWriter)" --convert-to doc:"MS Word 97" --outdir "$work" "$work/book.html" >/dev/null 2>&1
"${soffice[@]}" --infilter="HTML (StarWriter)" --convert-to rtf --outdir "$work" "$work/book.html" >/dev/null 2>&1
"${soffice[@]}" --infilter="HTML (StarWriter)" --convert-to odt --outdir "$work" "$work/book.html" >/dev/null 2>&1
"${soffice[@]}" --infilter="HTML (StarWriter)" --convert-to docx:"MS Word 2007 XML" --outdir "$work" "$work/book.html" >/dev/null 2>&1

python3 bench/excel/make_sheet.py "$rows" >"$work/sheet.csv"
"${soffice[@]}" --infilter=CSV:44,34,76,1 --convert-to xls --outdir "$work" "$work/sheet.csv" >/dev/null 2>&1
"${soffice[@]}" --infilter=CSV:44,34,76,1 --convert-to xlsx --outdir "$work" "$work/sheet.csv" >/dev/null 2>&1
python3 bench/powerpoint/make_deck.py bench "$slides" >"$work/deck.fodp"
"${soffice[@]}" --convert-to ppt --outdir "$work" "$work/deck.fodp" >/dev/null 2>&1
"${soffice[@]}" --convert-to pptx --outdir "$work" "$work/deck.fodp" >/dev/null 2>&1
python3 bench/pdf/make_text.py "$pages" "$work/paper.txt"
"${soffice[@]}" --convert-to pdf --outdir "$work" "$work/paper.txt" >/dev/null 2>&1
qpdf --object-streams=generate "$work/paper.pdf" "$work/paper-objstm.pdf"

# A Lotus 1-2-3 worksheet (nothing else writes them): rows of labels and numbers.
python3 - "$work/sheet.wk1" "$mb" <<'PY'
import struct, sys
def rec(t, body): return struct.pack('<HH', t, len(body)) + body
out = [rec(0, struct.pack('<H', 0x0406)), rec(6, struct.pack('<HHHH', 0, 0, 15, 8191))]
size, row = 0, 0
while size < int(sys.argv[2]) * 1000000 and row < 8192:
    for col in range(16):
        cell = struct.pack('<BHH', 0xF1 if col % 2 else 0xFF, col, row)
        r = rec(14, cell + struct.pack('<d', row * 16 + col + 0.25)) if col % 2 else \
            rec(15, cell + b"'Item %d of row %d, Tokyo branch\0" % (col, row))
        out.append(r); size += len(r)
    row += 1
out.append(rec(1, b''))
open(sys.argv[1], 'wb').write(b''.join(out))
PY

# Text bytes that give about $mb MB of each kind (their overheads differ).
declare -A factor=([jtd]=1.205 [jbw]=1.15 [oas]=1.24 [oa2]=1.23 [oa3]=1.225 [bun]=1.725)
for kind in jtd jbw oas oa2 oa3 bun; do
  "$writer" "$kind" "$work/big.$kind" "$(python3 -c "print(int($mb * 1000000 * ${factor[$kind]}))")"
done
python3 bench/jwp/make_plain.py "$work/big.txt" "$mb"

python3 - "$work" "$html_mb" "$html2text_mb" <<'PY'
import sys
row = ("<tr><td class=\"name\">Caf&eacute; &amp; Bar</td><td>12&nbsp;&euro;</td>"
       "<td>AT&T ships &lt;b&gt; tags &#169; 2026</td></tr>\r\n"
       "<p>Plain running text of a paragraph, long enough to be the bulk of the page, "
       "as most pages are mostly words.</p>\r\n")
for name, mb in (("table.html", float(sys.argv[2])), ("small-table.html", float(sys.argv[3]))):
    with open(f"{sys.argv[1]}/{name}", "w", newline="") as f:
        f.write("<html><body>\r\n" + row * int(mb * 1000000 // len(row)) + "</body></html>\r\n")
PY

# median seconds of a command (hyperfine, shell-free unless it redirects)
median() {
  local json=$work/t.json
  if [[ "$1" == *"<"* ]]; then
    hyperfine --warmup 1 --runs 5 --export-json "$json" "$1" >/dev/null 2>&1
  else
    hyperfine -N --warmup 1 --runs 5 --export-json "$json" "$1" >/dev/null 2>&1
  fi
  python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['results'][0]['median'])" "$json"
}
# peak resident memory in KB (/usr/bin/time -v); "prog args < in > out" allowed
peak() {
  local cmd=$1 in=/dev/null
  if [[ "$cmd" == *"<"* ]]; then in=${cmd#*< }; in=${in%% >*}; cmd=${cmd%% <*}; fi
  # shellcheck disable=SC2086
  /usr/bin/time -v $cmd <"$in" 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ {print $2}'
}

rows_out=()
row() {  # label, input file, our command, peer name, peer command, target
  local label=$1 file=$2 ours=$3 peer=$4 theirs=$5 target=$6
  echo "measuring $label ..." >&2
  local size t_ours m_ours t_peer="" m_peer="" 
  size=$(stat -c %s "$file")
  t_ours=$(median "$ours"); m_ours=$(peak "$ours")
  if [ -n "$theirs" ]; then t_peer=$(median "$theirs"); m_peer=$(peak "$theirs"); fi
  rows_out+=("$(python3 - "$label" "$size" "$t_ours" "$m_ours" "$peer" "$t_peer" "$m_peer" "$target" <<'PY'
import sys
label, size, t, m, peer, tp, mp, target = sys.argv[1:]
size = int(size); t = float(t)
mbs = size / 1e6 / t
if tp:
    ratio = float(tp) / t
    peer_cols = f"{peer} | {float(tp)*1000:.1f} ms | {int(mp)/1024:.1f} MB | {ratio:.2f}"
else:
    peer_cols = f"{peer} | | | "
print(f"| {label} | {size/1e6:.2f} MB | {t*1000:.1f} ms | {mbs:.0f} MB/s | {int(m)/1024:.1f} MB | {peer_cols} | {target} |")
PY
)")
}

row "Shift_JIS -> EUC-JP" "$work/sjis.txt" "$scrivo -e $work/sjis.txt" nkf "nkf -S -e $work/sjis.txt" "≥ 1.5"
row "Shift_JIS -> JIS" "$work/sjis.txt" "$scrivo -j $work/sjis.txt" nkf "nkf -S -j $work/sjis.txt" "≥ 1.5"
row "Shift_JIS -> UTF-8" "$work/sjis.txt" "$scrivo -u $work/sjis.txt" nkf "nkf -S -w $work/sjis.txt" "≥ 1.5"
row "Shift_JIS -> UTF-8" "$work/sjis.txt" "$scrivo -u $work/sjis.txt" iconv "iconv -f CP932 -t UTF-8 $work/sjis.txt" "≥ 1"
row "EUC-JP -> Shift_JIS" "$work/euc.txt" "$scrivo $work/euc.txt" iconv "iconv -f EUC-JP -t CP932 $work/euc.txt" "≥ 1"
row "UTF-8 -> Shift_JIS" "$work/utf8.txt" "$scrivo $work/utf8.txt" iconv "iconv -f UTF-8 -t CP932 $work/utf8.txt" "≥ 1"
row "Word 97 .doc" "$work/book.doc" "$scrivo $work/book.doc" catdoc "catdoc $work/book.doc" "≥ 1.5"
row "Word 97 .doc" "$work/book.doc" "$scrivo $work/book.doc" antiword "antiword $work/book.doc" "≥ 1.5"
row "RTF" "$work/book.rtf" "$scrivo $work/book.rtf" catdoc "catdoc $work/book.rtf" "≥ 1.5"
row "OpenDocument .odt" "$work/book.odt" "$scrivo -u $work/book.odt" odt2txt "odt2txt --encoding=UTF-8 $work/book.odt" "≥ 2"
row "Excel .xls" "$work/sheet.xls" "$scrivo -u $work/sheet.xls" xls2csv "xls2csv -d utf-8 $work/sheet.xls" "≥ 1.5"
row "PowerPoint .ppt" "$work/deck.ppt" "$scrivo -u $work/deck.ppt" catppt "catppt -d utf-8 $work/deck.ppt" "≥ 1.5"
row "Word .docx" "$work/book.docx" "$scrivo -u $work/book.docx" docx2txt "docx2txt $work/book.docx -" "≥ 3"
row "Word .docx" "$work/book.docx" "$scrivo -u $work/book.docx" pandoc "pandoc -t plain $work/book.docx" "≥ 10"
row "Excel .xlsx" "$work/sheet.xlsx" "$scrivo -u $work/sheet.xlsx" xlsx2csv "xlsx2csv $work/sheet.xlsx" "≥ 3"
row "PowerPoint .pptx" "$work/deck.pptx" "$scrivo -u $work/deck.pptx" "" "" "< 50 ms"
row "PDF" "$work/paper.pdf" "$scrivo $work/paper.pdf" pdftotext "pdftotext $work/paper.pdf -" "≥ 3"
row "PDF, object streams" "$work/paper-objstm.pdf" "$scrivo $work/paper-objstm.pdf" pdftotext "pdftotext $work/paper-objstm.pdf -" "≥ 3"
row "Lotus .wk1" "$work/sheet.wk1" "$scrivo $work/sheet.wk1" "" "" "≥ 50 MB/s"
for kind in jtd jbw oas oa2 oa3 bun; do
  row "Japanese .$kind" "$work/big.$kind" "$scrivo $work/big.$kind" "scrivo on .txt" "$scrivo $work/big.txt" "≥ 0.33"
done
# Both write a file: cat into /dev/null would cost nothing at all.
row "HTML (tagshed)" "$work/table.html" "$tagshed < $work/table.html > $work/out" cat \
  "cat < $work/table.html > $work/out" "≥ 0.33"
if [ "$html2text_mb" != 0 ]; then
  row "HTML (tagshed)" "$work/small-table.html" "$tagshed < $work/small-table.html > $work/out" html2text \
    "html2text -nobs < $work/small-table.html > $work/out" "faster"
fi

echo
echo "| format | input | ours, median | throughput | ours, peak | peer | peer, median | peer, peak | ratio (peer time / ours) | target |"
echo "|---|---|---|---|---|---|---|---|---|---|"
printf '%s\n' "${rows_out[@]}"
echo
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
