#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed program headless, away from
# the build tree: what `cmake --install` gives a user must work on its own.
#   usage: install_check.sh BUILD_DIR SOURCE_DIR CHECK_PATHS(0|1)
set -euo pipefail
build=$1 source=$2 check_paths=$3
prefix=$(mktemp -d "${TMPDIR:-/tmp}/cwtracer-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix/usr" >"$prefix/install.log" || { cat "$prefix/install.log"; fail "cmake --install"; }
program=$prefix/usr/bin/cwtracer
[ -x "$program" ] || fail "no executable bin/cwtracer"
for f in share/man/man1/cwtracer.1 share/doc/cwtracer/README.md share/doc/cwtracer/copyright; do
  [ -s "$prefix/usr/$f" ] || fail "no $f"
done

# Run from an empty folder so nothing is found relative to the current one.
mkdir "$prefix/run"
cd "$prefix/run"
"$program" --version | grep -qx 'cwtracer [0-9.]*' || fail "--version"
printf ' 3\n400\n10\n0\n30\n0.5\n kn\n' | "$program" --plots plots >transcript || fail "headless mode-3 session: status $?"
grep -q '^=== graphics cursor .* wait key png plot-001.png$' transcript || fail "no plot in the transcript"
grep -q '^=== end cursor .* normal$' transcript || fail "the session did not end normally"
[ -s plots/plot-001.png ] || fail "no plots/plot-001.png"

# Nothing of the build tree in the program: no run path, and no path in its code or data
# (debug information, which only a debugger reads, is stripped first).
if readelf -d "$program" | grep -Eq '\((RPATH|RUNPATH)\)'; then fail "the installed program has a run path"; fi
if [ "$check_paths" = 1 ]; then
  strip -o "$prefix/stripped" "$program"
  for dir in "$source" "$build"; do
    if grep -qaF "$(realpath "$dir")" "$prefix/stripped"; then fail "the installed program holds the path $dir"; fi
  done
fi
echo "installed into $prefix/usr and ran headless"
