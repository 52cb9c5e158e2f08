#!/usr/bin/env bash
# CPU time cwtracer uses while it waits at a pause in a real terminal (tmux) for 10 s; target ~0.
set -euo pipefail
bin=${1:-build/cwtracer}
sock=cwtracer-bench-$$
tmux -L "$sock" -f /dev/null new-session -d -s S -x 80 -y 25 "$bin"
trap 'tmux -L "$sock" kill-server 2>/dev/null || true' EXIT
sleep 1
pid=$(pgrep -n -f "^$bin") || { echo "cwtracer did not start"; exit 1; }
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
before=$(ticks "$pid")
sleep 10
after=$(ticks "$pid")
hz=$(getconf CLK_TCK)
echo "CPU time at the title pause over 10 s: $(( (after - before) * 1000 / hz )) ms"
