#!/usr/bin/env bash
# Builds the Debian package into a folder of its own and reads it back with dpkg-deb: its control
# fields, its exact file list, the compressed manual and changelog; then lintian, where installed.
#   usage: deb_check.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2
out=$(mktemp -d "${TMPDIR:-/tmp}/cwtracer-deb.XXXXXX")
trap 'rm -rf "$out"' EXIT
# The tools called below (cpack, lintian) keep their scratch files in the test's own folder.
export TMPDIR=$out
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

arch=$(dpkg --print-architecture)
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; exit 1; }
deb=$out/cwtracer_${version}_${arch}.deb
[ -s "$deb" ] || { ls "$out"; echo "FAIL: no cwtracer_${version}_${arch}.deb" >&2; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = cwtracer ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
grep -qE '^[^<>]+ <[^@<> ]+@[^@<> ]+>$' <<<"$(field Maintainer)" || fail "Maintainer: $(field Maintainer)"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -ge 3 ] || fail "no extended Description"
depends=$(field Depends)
# The font, then the libraries dpkg-shlibdeps found for the program.
[[ "$depends" == "console-data | unifont, "* ]] || fail "Depends does not start with the font: $depends"
for lib in libc6 libstdc++6 libchafa0 zlib1g; do
  [[ "$depends, " == *", $lib (>= "*")"* ]] || fail "Depends lacks $lib with its version: $depends"
done
# The window's libraries only recommended: every run but --window goes without them.
recommends=$(field Recommends)
[[ "$recommends, " == *"libsdl2-2.0-0 (>= "*")"* ]] || fail "Recommends lacks libsdl2-2.0-0 with its version: $recommends"
[[ "$depends" != *libsdl2* && "$depends" != *libx11* ]] || fail "Depends holds the window's libraries: $depends"

# Files (not folders) with their modes and owners, exactly.
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort)
expected=$(sort <<'LIST'
-rwxr-xr-x root/root ./usr/bin/cwtracer
-rw-r--r-- root/root ./usr/lib/cwtracer/cwtracer-terminal.so
-rw-r--r-- root/root ./usr/lib/cwtracer/cwtracer-window.so
-rw-r--r-- root/root ./usr/share/doc/cwtracer/README.md
-rw-r--r-- root/root ./usr/share/doc/cwtracer/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/cwtracer/copyright
-rw-r--r-- root/root ./usr/share/man/man1/cwtracer.1.gz
LIST
)
[ "$files" = "$expected" ] || fail "the package's files differ:$(diff <(echo "$expected") <(echo "$files") | sed 's/^/\n  /')"

member() { dpkg-deb --fsys-tarfile "$deb" | tar -xO "$1"; }
# (Read whole before it is searched: grep -q stops at the first match, and under pipefail the
# writers it leaves would fail the pipe.)
manual=$(member ./usr/share/man/man1/cwtracer.1.gz | gzip -dc)
grep -q '^\.TH CWTRACER 1 ' <<<"$manual" || fail "the manual is not a gzip'd page"
top=$(member ./usr/share/doc/cwtracer/changelog.gz | gzip -dc | head -n 1)
[[ "$top" == "cwtracer ($version) "* ]] || fail "the changelog's latest entry is not $version: $top"
# The licence, in Debian's machine-readable form.
copyright=$(member ./usr/share/doc/cwtracer/copyright)
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' <<<"$copyright" || fail "the copyright file is not machine-readable"
grep -qx ' Copyright the cwtracer developers' <<<"$copyright" && grep -qx 'License: Expat' <<<"$copyright" \
  || fail "the copyright file does not give the MIT (Expat) licence of the cwtracer developers"
member ./usr/bin/cwtracer >"$out/cwtracer"
grep -q ', stripped' <<<"$(file -b "$out/cwtracer")" || fail "the program is not stripped"

# Its files unpacked anywhere: --window finds its module beside the program (no display here, so
# it gets as far as SDL2 saying so).
dpkg-deb -x "$deb" "$out/root"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$out/root/usr/bin/cwtracer" --window >/dev/null 2>"$out/err" || status=$?
[ "$status" = 1 ] && grep -q 'no X11 or Wayland display' "$out/err" || fail "--window from the package's files: status $status: $(cat "$out/err")"

# Hardened as Debian's own: relro and bindnow.
for f in usr/bin/cwtracer usr/lib/cwtracer/cwtracer-terminal.so usr/lib/cwtracer/cwtracer-window.so; do
  member "./$f" >"$out/elf"
  grep -q GNU_RELRO <<<"$(readelf -lW "$out/elf")" || fail "$f: no relro"
  grep -q 'BIND_NOW' <<<"$(readelf -dW "$out/elf")" || fail "$f: no bindnow"
done

if command -v lintian >/dev/null; then
  lintian --fail-on error -I "$deb" >"$out/lintian" || { cat "$out/lintian"; fail "lintian reports errors"; }
  if grep 'hardening-' "$out/lintian"; then fail "lintian finds the program not hardened"; fi
else
  echo "lintian is not installed: not run (./build.sh package runs it)"
fi
[ "$failed" = 0 ] && echo "$(basename "$deb"): control fields and files as expected"
exit "$failed"
