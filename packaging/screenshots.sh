#!/usr/bin/env bash
# Retakes docs/screenshots/libravo.png and scrivodrop.png: runs each window of a
# GUI build under Xvfb and grabs it.
#   packaging/screenshots.sh [BUILD]   (default build/deb, made by scripts/package.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/deb}
out=docs/screenshots

needed=()
command -v xvfb-run >/dev/null || needed+=(xvfb xauth)
[ -x /usr/bin/import ] || needed+=(imagemagick)
command -v optipng >/dev/null || needed+=(optipng)
if [ ${#needed[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get install -y -qq --no-install-recommends "${needed[@]}" >/dev/null
fi
for program in builder/libravo dropwindow/scrivodrop; do
  [ -x "$build/$program" ] || { echo "no $build/$program: build with SCRIVO_GUI=ON first" >&2; exit 1; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$out" "$scratch/runtime" "$scratch/books/GROUP1"
chmod 700 "$scratch/runtime"
: >"$scratch/books/cdinfo.txt"
printf 'It was a bright cold day in April.\r\n' >"$scratch/books/GROUP1/Winter reading.txt"
printf 'Chapter one.\r\n%.0s' $(seq 400) >"$scratch/books/GROUP1/Field notes.txt"
printf 'Notes on early typesetting.\r\n%.0s' $(seq 90) >"$scratch/books/GROUP1/Typesetting.txt"

# grab PROGRAM PNG: starts PROGRAM in the scratch folder, waits for its window
# to settle, grabs the screen and trims it to the window.
cat >"$scratch/grab.sh" <<'GRAB'
#!/bin/sh
program=$1
png=$2
cd "$SCRATCH/books" || exit 1
XDG_RUNTIME_DIR=$SCRATCH/runtime "$program" &
pid=$!
sleep 4
import -window root "$png.full.png"
kill "$pid"
wait "$pid" 2>/dev/null
convert "$png.full.png" -trim +repage "$png"
rm -f "$png.full.png"
GRAB
export SCRATCH=$scratch
for program in libravo scrivodrop; do
  case $program in
    libravo) path=$build/builder/libravo ;;
    scrivodrop) path=$build/dropwindow/scrivodrop ;;
  esac
  xvfb-run -a -s "-screen 0 1024x768x24" sh "$scratch/grab.sh" "$PWD/$path" "$PWD/$out/$program.png"
  optipng -quiet -o5 "$out/$program.png"
  echo "$out/$program.png: $(stat -c %s "$out/$program.png") bytes"
done
