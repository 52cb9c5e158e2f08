#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed program headless and with
# --window, away from the build tree: what `cmake --install` gives a user must work on its own.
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

# The terminal's and the window's libraries are loaded for their runs only: a headless run maps
# none of them, and the program itself needs few.
module=$(find "$prefix/usr/lib" -name cwtracer-window.so)
[ -n "$module" ] || fail "no window module cwtracer-window.so under lib/"
terminal_module=$(find "$prefix/usr/lib" -name cwtracer-terminal.so)
[ -n "$terminal_module" ] || fail "no terminal module cwtracer-terminal.so under lib/"
printf ' 3\n400\n10\n0\n30\n0.5\n kn\n' | LD_DEBUG=files LD_DEBUG_OUTPUT="$prefix/ld" "$program" >/dev/null \
  || fail "headless session under LD_DEBUG: status $?"
ls "$prefix"/ld.* >/dev/null 2>&1 || fail "LD_DEBUG wrote nothing"
if grep -hE 'file=[^ ]*(SDL|X11|xcb|wayland|chafa|glib|cwtracer-)' "$prefix"/ld.*; then fail "a headless run loaded a front-end's libraries"; fi
# With no display, --window loads its module (and SDL2) from the installation, then says there is none.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY LD_DEBUG=files LD_DEBUG_OUTPUT="$prefix/ldw" "$program" --window 2>err >/dev/null || status=$?
[ "$status" = 1 ] || fail "--window without a display: status $status"
grep -q 'no X11 or Wayland display' err || fail "--window without a display: $(cat err)"
grep -qhF "file=$module " "$prefix"/ldw.* || fail "--window did not load $module"
grep -qhE 'file=[^ ]*libSDL2' "$prefix"/ldw.* || fail "--window did not load SDL2"
# Without its module, --window says so in one line.
mv "$module" "$prefix/module.away"
status=0
"$program" --window 2>err >/dev/null || status=$?
mv "$prefix/module.away" "$module"
[ "$status" = 1 ] || fail "--window without its module: status $status"
[ "$(wc -l <err)" = 1 ] && grep -q 'cwtracer-window.so is not installed' err || fail "--window without its module: $(cat err)"

# Nothing of the build tree in the program: no run path, and no path in its code or data
# (debug information, which only a debugger reads, is stripped first).
if readelf -d "$program" | grep -Eq '\((RPATH|RUNPATH)\)'; then fail "the installed program has a run path"; fi
for file in "$module" "$terminal_module"; do
  if readelf -d "$file" | grep -Eq '\((RPATH|RUNPATH)\)'; then fail "$(basename "$file") has a run path"; fi
done
if [ "$check_paths" = 1 ]; then
  for file in "$program" "$module" "$terminal_module"; do
    strip -o "$prefix/stripped" "$file"
    for dir in "$source" "$build"; do
      if grep -qaF "$(realpath "$dir")" "$prefix/stripped"; then fail "the installed $(basename "$file") holds the path $dir"; fi
    done
  done
  # (The sanitizers' runtime adds libraries of its own.)
  libraries=$(ldd "$program" | wc -l)
  [ "$libraries" -le 12 ] || fail "the program needs $libraries libraries: $(ldd "$program" | awk '{ print $1 }' | tr '\n' ' ')"
fi
echo "installed into $prefix/usr and ran headless"
