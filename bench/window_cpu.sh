#!/usr/bin/env bash
# CPU time cwtracer --window uses on a private Xvfb server over 10 s at the title's pause (target
# ~0) and over 10 s at the menu's entry, where only the cursor's blink is drawn.
set -euo pipefail
bin=${1:-build/cwtracer}
dir=$(mktemp -d)
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$dir/display" 2>/dev/null &
xvfb=$!
read -r display <"$dir/display"  # Xvfb picks a free display and tells its number
export DISPLAY=:$display
"$bin" --window &
prog=$!
stop() {
  kill "$prog" 2>/dev/null && wait "$prog" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  rm -rf "$dir"
}
trap stop EXIT
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^cwtracer$' | head -1)
sleep 1
ticks() { awk '{print $14 + $15}' "/proc/$prog/stat"; }
hz=$(getconf CLK_TCK)
measure() {  # measure WHAT
  local before after
  before=$(ticks)
  sleep 10
  after=$(ticks)
  echo "CPU time $1 over 10 s: $(( (after - before) * 1000 / hz )) ms"
}
measure "at the title pause"
xdotool windowfocus --sync "$window" type ' '
sleep 0.5
measure "at the menu entry (cursor blinking)"
