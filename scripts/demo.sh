#!/usr/bin/env bash
# Installs what is needed, builds the release programs and converts every
# document in samples/, showing its text in UTF-8.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps
cmake --preset release >/dev/null
cmake --build --preset release
scrivo=build/release/converter/main/scrivo
shopt -s nullglob
for f in samples/*; do
  [ -f "$f" ] || continue
  case "$f" in *.md) continue ;; esac
  echo "=== $f"
  case "$f" in
    *.htm|*.html) build/release/htmlfilter/tagshed /utf8 < "$f" | tr -d '\r' ;;
    *) "$scrivo" -u "$f" | tr -d '\r' ;;
  esac
  echo
done
