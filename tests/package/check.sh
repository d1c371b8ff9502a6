#!/usr/bin/env bash
# Checks the packages scripts/package leaves in DIST: the .deb with lintian, its contents, and
# its program's --version run from the unpacked tree; the Windows zip's files and its exe
# (check_zip.py, pefile).
#
#   check.sh DIST VERSION_TEXT
set -uo pipefail
dist=$(cd "$1" && pwd)
version=$2
here=$(cd "$(dirname "$0")" && pwd)
failures=0
pass() { echo "ok   - $*"; }
fail() { echo "FAIL - $*"; failures=$((failures + 1)); }
work=$(mktemp -d "${TMPDIR:-/tmp}/orvanta-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

deb=$(ls "$dist"/orvanta_"$version"_*.deb 2>/dev/null | head -1)
if [ -z "$deb" ]; then
  fail "no orvanta_${version}_*.deb in $dist"
else
  # Errors fail; warnings are shown. (As root lintian says it should not be; that is all.)
  lintian --tag-display-limit 0 --fail-on error "$deb" >"$work/lintian.out" 2>&1 &&
    pass "lintian finds no error in $(basename "$deb")" ||
    fail "lintian: $(grep -E '^[EW]:' "$work/lintian.out")"
  grep -E '^W:' "$work/lintian.out" | sed 's/^/     /'
  dpkg-deb -c "$deb" | awk '{ print $NF }' >"$work/contents"
  for f in ./usr/bin/orvanta ./usr/share/doc/orvanta/copyright ./usr/share/doc/orvanta/changelog.gz \
    ./usr/share/man/man1/orvanta.1.gz ./usr/share/applications/org.orvanta.Orvanta.desktop \
    ./usr/share/metainfo/org.orvanta.Orvanta.metainfo.xml \
    ./usr/share/icons/hicolor/48x48/apps/orvanta.png ./usr/share/icons/hicolor/256x256/apps/orvanta.png; do
    grep -qxF "$f" "$work/contents" && pass "the .deb holds $f" || fail "the .deb lacks $f"
  done
  grep -q '^\./usr/include/\|\.a$\|/cmake/' "$work/contents" &&
    fail "the .deb carries the package for programs of your own" ||
    pass "the .deb carries no headers, archives or CMake files"
  depends=$(dpkg-deb -f "$deb" Depends)
  [[ $depends == *libc6* && $depends == *libxcb1* ]] &&
    pass "its dependencies come from the libraries it links: $depends" ||
    fail "Depends is \"$depends\""
  dpkg-deb -x "$deb" "$work/deb"
  out=$("$work/deb/usr/bin/orvanta" --version 2>&1 | head -1)
  [ "$out" = "Orvanta $version" ] && pass "the unpacked orvanta --version: $out" ||
    fail "the unpacked orvanta --version says \"$out\""
fi

zip=$dist/orvanta-$version-win64.zip
if [ ! -f "$zip" ]; then
  fail "no $(basename "$zip") in $dist"
else
  unzip -q "$zip" -d "$work/zip"
  top=$work/zip/orvanta-$version-win64
  for f in orvanta.exe LICENSE README.txt; do
    [ -f "$top/$f" ] && pass "the zip holds orvanta-$version-win64/$f" || fail "the zip lacks $f"
  done
  grep -q "^Orvanta $version for Windows" "$top/README.txt" && pass "its README names version $version" ||
    fail "its README does not name version $version"
  if /usr/bin/python3 "$here/check_zip.py" "$top/orvanta.exe" >"$work/zip.out" 2>&1; then
    pass "the zip's exe: $(grep -c '^ok' "$work/zip.out") checks"
  else
    fail "the zip's exe: $(grep -v '^ok' "$work/zip.out")"
  fi
fi

[ "$failures" -eq 0 ] || { echo "$failures package checks failed"; exit 1; }
echo "all package checks passed"
