#!/usr/bin/env bash
# split_3gb.sh: a 32-bit program under setarch --3gb lists nothing at or
# above 3 GiB, also under a seccomp filter that refuses mmap with
# MAP_FIXED_NOREPLACE (the preload), where the top is asked with hints, and
# stops short, saying why, where mincore is refused as well; the same
# program without --3gb lists room above 3 GiB.
# Usage: split_3gb.sh SETARCH PROGRAM PRELOAD
set -u
source "$(dirname "$0")/report_lines.sh"
setarch=$1
program=$2
preload=$3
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

# env, not setarch, takes the preload: a 64-bit setarch cannot load it.
"${setarch}" i386 --3gb env LD_PRELOAD="${preload}" "${program}" \
  >"${work}/filtered" 2>"${work}/err" </dev/null
status=$?
if ((status == 77)); then
  skip "a seccomp filter cannot be installed here: $(cat "${work}/err")"
elif ((status != 0)); then
  fail "under --3gb and the filter: status ${status}: $(cat "${work}/err")"
else
  problem=$(reports_problem "${work}/filtered" 1)
  [[ -z ${problem} ]] || fail "under --3gb and the filter: ${problem}"
  [[ ! -s ${work}/err ]] ||
    fail "under --3gb and the filter, standard error was: $(cat "${work}/err")"
  (($(highest_end "${work}/filtered") <= 0xC0000000)) ||
    fail "under --3gb and the filter, a region ends above 0xC0000000:"$'\n'"$(cat "${work}/filtered")"
fi

# mincore refused too: no hint can be read from a page in use, so the
# report stops short, saying why, where the maps' highest mapping ends.
"${setarch}" i386 --3gb env LD_PRELOAD="${preload}" TARQUELLON_REFUSE_MINCORE=1 \
  "${program}" >"${work}/unasked" 2>"${work}/err" </dev/null
status=$?
if ((status == 77)); then
  skip "a seccomp filter cannot be installed here: $(cat "${work}/err")"
elif ((status != 0)); then
  fail "under --3gb and mincore refused: status ${status}: $(cat "${work}/err")"
else
  problem=$(reports_problem "${work}/unasked" 1)
  [[ -z ${problem} ]] || fail "under --3gb and mincore refused: ${problem}"
  grep -qxE 'tarquellon: alert: The free address-space report stops short at 0x[0-9A-F]{8}: cannot ask the kernel where the user space ends: mmap with MAP_FIXED_NOREPLACE: Operation not permitted; mincore: Operation not permitted' "${work}/err" ||
    fail "under --3gb and mincore refused, standard error was: $(cat "${work}/err")"
  (($(highest_end "${work}/unasked") <= 0xC0000000)) ||
    fail "under --3gb and mincore refused, a region ends above 0xC0000000:"$'\n'"$(cat "${work}/unasked")"
fi

"${program}" >"${work}/full" 2>"${work}/err" </dev/null ||
  fail "status $?: $(cat "${work}/err")"
(($(highest_end "${work}/full") > 0xC0000000)) ||
  fail "without --3gb, no region ends above 0xC0000000:"$'\n'"$(cat "${work}/full")"

finish
