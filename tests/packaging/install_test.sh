#!/bin/sh
# install_test.sh install|deb BUILD SOURCE VERSION gui|nogui
# Puts BUILD under a scratch root, either with `cmake --install` (install) or
# as the Debian package CPack makes of it, unpacked with `dpkg -x` (deb), then
# runs every program from there with a PATH that holds none of them, and
# checks that each finds its shared files (scripts, tool wrappers, LANGUAGE,
# help) relative to its own folder.
set -u
mode=$1
build=$(cd "$2" && pwd) || exit 1
source=$(cd "$3" && pwd) || exit 1
version=$4
gui=$5

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
check() {  # check DESCRIPTION COMMAND...: the command must succeed
  what=$1
  shift
  "$@" || fail "$what"
}

root=$(mktemp -d "${TMPDIR:-/tmp}/scrivo-install.XXXXXX") || exit 1
libravo_pid=
cleanup() {
  if [ -n "$libravo_pid" ]; then kill "$libravo_pid" 2>/dev/null; wait "$libravo_pid" 2>/dev/null; fi
  rm -rf "$root"
}
trap cleanup EXIT
# A blank in the root must not matter to the programs or the scripts.
scratch="$root/scratch root"
prefix="$scratch/usr"
case $mode in
  install)
    if ! cmake --install "$build" --prefix "$prefix" >"$root/install.log" 2>&1; then
      cat "$root/install.log" >&2
      echo "FAIL: cmake --install" >&2
      exit 1
    fi
    ;;
  deb)
    if ! (cd "$root" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$root/deb") \
        >"$root/cpack.log" 2>&1; then
      cat "$root/cpack.log" >&2
      echo "FAIL: cpack -G DEB" >&2
      exit 1
    fi
    deb=$(ls "$root"/deb/*.deb)
    [ "$(dpkg-deb -f "$deb" Package)" = scrivo-toolkit ] || fail "package name"
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
    dpkg-deb -c "$deb" | sed 's|.* \./|/|' >"$root/contents"
    for file in /usr/bin/scrivo /usr/bin/tagshed /usr/share/scrivo-toolkit/bindry \
        "/usr/share/scrivo-toolkit/help/LIBRAVO HELP.htm" /usr/share/man/man1/scrivo.1.gz; do
      grep -qxF "$file" "$root/contents" || fail "the package lacks $file"
    done
    mkdir -p "$scratch"
    dpkg -x "$deb" "$scratch" || fail "dpkg -x"
    depends=$(dpkg-deb -f "$deb" Depends)
    needed="xorriso wodim"
    [ "$gui" = gui ] && needed="$needed libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6"
    # A release scrivo may carry zlib inside itself; a shared one needs the package.
    readelf -d "$prefix/bin/scrivo" | grep -q 'NEEDED.*libz\.so' && needed="$needed zlib1g"
    for package in $needed; do
      case ", $depends," in
        *", $package,"* | *", $package ("*) ;;
        *) fail "Depends lacks $package: $depends" ;;
      esac
    done
    ;;
  *)
    echo "usage: install_test.sh install|deb BUILD SOURCE VERSION gui|nogui" >&2
    exit 2
    ;;
esac
bin=$prefix/bin
share=$prefix/share/scrivo-toolkit
PATH=/usr/bin:/bin
export PATH

# The layout.
for program in scrivo tagshed; do
  check "bin/$program is executable" test -x "$bin/$program"
done
for tool in bindry cdmake cdrecord cd.sh tgrun.sh scrun.sh; do
  check "share/scrivo-toolkit/$tool is executable" test -x "$share/$tool"
done
check "LANGUAGE is installed" cmp -s "$source/tools/LANGUAGE" "$share/LANGUAGE"
check "the help page is installed" test -f "$share/help/LIBRAVO HELP.htm"
for page in scrivo tagshed; do
  check "man page $page.1 is installed" gzip -t "$prefix/share/man/man1/$page.1.gz"
done

# --version, first argument only.
for program in scrivo tagshed; do
  out=$("$bin/$program" --version </dev/null)
  [ "$out" = "$program $version" ] || fail "$program --version printed '$out'"
done

# scrivo on a sample, tagshed on a page.
out=$("$bin/scrivo" -u "$source/samples/neko-utf8.txt")
expected=$(tr -d '\r' <"$source/samples/neko-utf8.txt")
[ "$(printf '%s' "$out" | tr -d '\r')" = "$expected" ] || fail "scrivo -u gave another text"
out=$("$bin/tagshed" <"$source/samples/page.html" | tr -d '\r')
case $out in
  *'Reading list & notes'*'"The Tale of Genji" <abridged>'*) ;;
  *) fail "tagshed gave '$out'" ;;
esac

# The drop window's scripts, run from the shared folder, find the installed
# converters in the installation's bin/.
work=$root/work
mkdir -p "$work"
cp "$source/samples/page.html" "$source/samples/report.rtf" "$work/"
(cd "$work" && sh "$share/tgrun.sh" "$work/page.html") || fail "tgrun.sh failed"
grep -q 'Reading list & notes' "$work/temp.txt" 2>/dev/null || fail "tgrun.sh left no text"
rm -f "$work/temp.txt"
(cd "$work" && sh "$share/scrun.sh" "$work/report.rtf") || fail "scrun.sh failed"
"$bin/scrivo" -s "$work/report.rtf" >"$work/expected.txt"
check "scrun.sh gives scrivo -s text" cmp -s "$work/expected.txt" "$work/temp.txt"
grep -q 'error in' "$work/temp.txt" && fail "scrun.sh: scrivo could not read the document"

if [ "$gui" = gui ]; then
  for program in libravo scrivodrop; do
    check "bin/$program is executable" test -x "$bin/$program"
    check "$program.desktop is installed" test -f "$prefix/share/applications/$program.desktop"
    check "$program.svg is installed" test -f "$prefix/share/icons/hicolor/scalable/apps/$program.svg"
    check "man page $program.1 is installed" gzip -t "$prefix/share/man/man1/$program.1.gz"
    out=$("$bin/$program" --version </dev/null)
    [ "$out" = "$program $version" ] || fail "$program --version printed '$out'"
    # No display is needed for these two.
    out=$(env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY "$bin/$program" --help </dev/null) ||
      fail "$program --help failed"
    case $out in
      "usage: $program"*) ;;
      *) fail "$program --help printed '$out'" ;;
    esac
  done

  # The installed builder copies the shared LANGUAGE into a fresh working folder.
  books=$root/books
  runtime=$root/runtime
  mkdir -p "$books" "$runtime"
  chmod 700 "$runtime"
  : >"$books/cdinfo.txt"  # no start-up scan of CD writers
  (cd "$books" && XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=offscreen exec "$bin/libravo") \
    >"$root/libravo.log" 2>&1 &
  libravo_pid=$!
  i=0
  while [ $i -lt 300 ] && ! [ -s "$books/iso/LANGUAGE" ]; do
    sleep 0.1
    i=$((i + 1))
  done
  check "installed libravo copies the shared LANGUAGE" cmp -s "$source/tools/LANGUAGE" "$books/iso/LANGUAGE"
  check "installed libravo lays out its working folder" test -d "$books/GROUP8"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures packaging check(s) failed" >&2
  exit 1
fi
echo "$mode: programs under $prefix: all checks passed"
