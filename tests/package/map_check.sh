#!/usr/bin/env bash
# Checks doc/map.md against the tree: every source file under src/ has its line under its folder's
# heading, and no line names a file that is gone, so that the map cannot fall behind the code.
#   usage: map_check.sh SOURCE_DIR
set -euo pipefail
cd "$1"
failed=0
# "folder name" pairs from the map: a heading **src/x/** starts a folder, "- `name.{h,cpp}` — ..." a file.
listed=$(awk '/^\*\*src\/.*\*\*$/ { dir = substr($0, 3, length($0) - 5); next }
  /^- `/ && dir != "" { split($0, q, "`"); print dir, q[2] }' doc/map.md)
expand() {  # name.{h,cpp} -> name.h name.cpp
  case $1 in
    *.\{*\}) local stem=${1%%.\{*} exts=${1#*.\{}; exts=${exts%\}}; for e in ${exts//,/ }; do echo "$stem.$e"; done ;;
    *) echo "$1" ;;
  esac
}
named=$(while read -r dir name; do for f in $(expand "$name"); do echo "$dir/$f"; done; done <<<"$listed" | sort)
present=$(find src -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
missing=$(comm -23 <(echo "$present") <(echo "$named"))
stale=$(comm -13 <(echo "$present") <(echo "$named"))
[ -z "$missing" ] || { echo "FAIL: doc/map.md has no line for:" $missing >&2; failed=1; }
[ -z "$stale" ] || { echo "FAIL: doc/map.md names files that are gone:" $stale >&2; failed=1; }
exit $failed
