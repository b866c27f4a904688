#!/usr/bin/env bash
# Compares tagshed with cat (the speed limit of any filter) and with html2text
# (another HTML-to-text program) on two generated 50 MB HTML files: a table
# page dense with tags and entities, and a book-like page of paragraphs.
#   bench/tagshed/run.sh [path/to/tagshed]
# Default program: build/release/htmlfilter/tagshed. Needs hyperfine and html2text.
# SKIP_HTML2TEXT=1 leaves out html2text, which needs minutes per file.
set -euo pipefail
cd "$(dirname "$0")/../.."
tagshed=$(realpath "${1:-build/release/htmlfilter/tagshed}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import sys
target = 50 * 1000 * 1000
table_row = ("<tr><td class=\"name\">Caf&eacute; &amp; Bar</td><td>12&nbsp;&euro;</td>"
             "<td>AT&T ships &lt;b&gt; tags &#169; 2026</td></tr>\r\n"
             "<p>Plain running text of a paragraph, long enough to be the bulk of the page, "
             "as most pages are mostly words.</p>\r\n")
book_par = ("<p>It was late in the evening when K. arrived. The village was deep in snow; "
            "the castle hill was hidden, veiled in mist and darkness, and not even the "
            "faintest gleam of light showed where the great castle lay. On the wooden "
            "bridge leading from the main road to the village, K. stood for a long time "
            "gazing into the illusory emptiness above him &mdash; &quot;a long time&quot;."
            "</p>\r\n")
for name, unit in (("table.html", table_row), ("book.html", book_par)):
    with open(f"{sys.argv[1]}/{name}", "w", newline="") as f:
        f.write("<html><body>\r\n")
        f.write(unit * (target // len(unit)))
        f.write("</body></html>\r\n")
PY
ls -l "$work"/*.html

# Output goes to a file, as a filter's output would, not to /dev/null.
for page in table book; do
  in="$work/$page.html"
  hyperfine --warmup 1 --runs 10 --export-markdown "$work/$page.md" --export-json "$work/$page.json" \
    -n "cat ($page)" "cat < '$in' > '$work/out'" \
    -n "tagshed ($page)" "'$tagshed' < '$in' > '$work/out'" \
    -n "tagshed /ascii ($page)" "'$tagshed' /ascii < '$in' > '$work/out'"
done
if [ "${SKIP_HTML2TEXT:-0}" != 1 ]; then
  # One run is enough to compare: it needs minutes for 50 MB.
  hyperfine --runs 1 --export-markdown "$work/html2text.md" \
    -n "html2text (table)" "html2text -nobs < '$work/table.html' > '$work/out'"
fi
cat "$work"/*.md
# Ratios to cat by median wall time and by CPU time (user + system), which a
# shared machine disturbs less.
for page in table book; do
  python3 - "$work/$page.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
cat = r[0]
for x in r:
    cpu, cat_cpu = x["user"] + x["system"], cat["user"] + cat["system"]
    print(f"{x['command']}: median {x['median']*1000:.0f} ms ({x['median']/cat['median']:.2f} x cat), "
          f"CPU {cpu*1000:.0f} ms ({cpu/cat_cpu:.2f} x cat)")
PY
done
