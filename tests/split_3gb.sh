#!/usr/bin/env bash
# split_3gb.sh: a 32-bit program under setarch --3gb lists nothing at or
# above 3 GiB, and the same program without it lists room above 3 GiB.
# Usage: split_3gb.sh SETARCH PROGRAM
set -u
source "$(dirname "$0")/report_lines.sh"
setarch=$1
program=$2
source "$(dirname "$0")/test_harness.sh"

# highest_end FILE: the highest end address listed in the report in FILE.
highest_end() {
  sed -nE 's/^.* to 0x([0-9A-F]+)$/\1/p' "$1" | while read -r end; do
    echo $((16#${end}))
  done | sort -n | tail -1
}

if ! "${setarch}" i386 --3gb true 2>/dev/null; then
  skip "setarch --3gb is not permitted here"
  finish
fi
"${setarch}" i386 --3gb "${program}" >"${work}/3gb" 2>"${work}/err" </dev/null ||
  fail "under --3gb: status $?: $(cat "${work}/err")"
problem=$(reports_problem "${work}/3gb" 1)
[[ -z ${problem} ]] || fail "under --3gb: ${problem}"
(($(highest_end "${work}/3gb") <= 0xC0000000)) ||
  fail "under --3gb, a region ends above 0xC0000000:"$'\n'"$(cat "${work}/3gb")"

"${program}" >"${work}/full" 2>"${work}/err" </dev/null ||
  fail "status $?: $(cat "${work}/err")"
(($(highest_end "${work}/full") > 0xC0000000)) ||
  fail "without --3gb, no region ends above 0xC0000000:"$'\n'"$(cat "${work}/full")"

finish
