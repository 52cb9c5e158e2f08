#!/usr/bin/env bash
# Checks the manual page: groff formats it without a warning, and it says what the short `--help`
# says (the same options and exit statuses, and every key name and environment variable the help
# names, and the program's version), so that a later change to one cannot leave the other behind;
# every key name it gives is one the program takes, and the help sends the reader to it.
#   usage: manual_check.sh PROGRAM MANUAL
set -euo pipefail
program=$1 manual=$2
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

warnings=$(groff -ww -z -man "$manual" 2>&1) || fail "groff failed"
[ -z "$warnings" ] || fail "groff warns: $warnings"

help=$("$program" --help)
# Rendered as plain text, one line per paragraph (no hyphenation, no filling into short lines).
page=$(groff -man -Tascii -P-cbou -rHY=0 -rLL=2000n "$manual" 2>/dev/null)
section() { awk -v name="$1" '/^[A-Z]/ { on = ($0 == name) } on' <<<"$page"; }
differ() {  # differ WHAT HELP_ITEMS MANUAL_ITEMS: every item of one is in the other
  local missing extra
  missing=$(comm -23 <(sort -u <<<"$2") <(sort -u <<<"$3"))
  extra=$(comm -13 <(sort -u <<<"$2") <(sort -u <<<"$3"))
  [ -z "$missing" ] || fail "$1 in --help but not in the manual: $(echo $missing)"
  [ -z "$extra" ] || fail "$1 in the manual but not in --help: $(echo $extra)"
}

# Options: "  --keys FILE   text" in the help; the ".TP" tags "       --keys FILE" in the manual.
# A short alias the manual names (-h) need not be in the help.
help_options=$(grep -E '^  -' <<<"$help" | sed -E 's/^  (-[^ ,]*( [A-Z]+)?(, -[^ ,]*( [A-Z]+)?)*).*/\1/' | sed 's/, /\n/g')
manual_options=$(section OPTIONS | grep -E '^       -' | sed -E 's/^ +//; s/, /\n/g')
differ "options" "$(grep -E '^--' <<<"$help_options")" "$(grep -E '^--' <<<"$manual_options")"
missing_short=$(comm -23 <(grep -E '^-[^-]' <<<"$help_options" | sort -u) <(sort -u <<<"$manual_options"))
[ -z "$missing_short" ] || fail "options in --help but not in the manual: $(echo $missing_short)"

names() { grep -oE '<[A-Za-z0-9]+>' || true; }
manual_names=$(section 'KEY SCRIPTS' | names | sort -u)
missing_names=$(comm -23 <(names <<<"$help" | sort -u) <(cat <<<"$manual_names"))
[ -z "$missing_names" ] || fail "key names in --help but not under KEY SCRIPTS: $(echo $missing_names)"
[ -n "$manual_names" ] || fail "no key names found under KEY SCRIPTS"
for name in $manual_names; do
  printf '%s' "$name" | "$program" --keys - --transcript /dev/null 2>/dev/null ||
    fail "the manual's key name $name is not one the program takes"
done
grep -qF "man cwtracer" <<<"$help" || fail "--help does not name 'man cwtracer'"

variables() { grep -oE '\b[A-Z][A-Z0-9]*_[A-Z0-9_]+\b' || true; }
missing_vars=$(comm -23 <(variables <<<"$help" | sort -u) <(section ENVIRONMENT | variables | sort -u))
[ -z "$missing_vars" ] || fail "environment variables in --help but not under ENVIRONMENT: $(echo $missing_vars)"

# Exit statuses: the numbers of the help's "Exit status:" paragraph; the manual's ".TP" tags.
help_statuses=$(sed -n '/^Exit status:/,/^$/p' <<<"$help" | grep -oE '\b[0-9]+\b' || true)
manual_statuses=$(section 'EXIT STATUS' | grep -oE '^       [0-9]+\b' | tr -d ' ' || true)
[ -n "$help_statuses" ] || fail "no exit statuses found in --help"
differ "exit statuses" "$help_statuses" "$manual_statuses"

version=$("$program" --version)
tail -n 1 <<<"$page" | grep -qF "$version " || fail "the manual's footer does not name '$version'"

[ "$failed" = 0 ] && echo "the manual agrees with --help"
exit "$failed"
