#!/usr/bin/env bash
# flat_memory.sh: the host takes nothing per firing. On Linux the peak
# resident memory of 100,000 firings is that of 10 (under qemu-user, of
# 10,000 that of 1,000), within 256 KiB (the
# kernel maps shared libraries' pages around each fault when they are in
# the page cache, so a busy machine adds a few pages; failing_malloc.sh
# counts the allocations themselves); on
# Windows (under Wine, where no such count is at hand) the last of 1,000
# reports equals the first.
# Usage: flat_memory.sh --platform=linux|windows PROGRAM [RUNNER...]
set -u
source "$(dirname "$0")/report_lines.sh"
platform=${1#--platform=}
program=$2
shift 2
runner=("$@" "${program}")
source "$(dirname "$0")/test_harness.sh"

if [[ ${platform} == linux ]]; then
  if [[ ! -x /usr/bin/time ]]; then
    skip "no /usr/bin/time"
    finish
  fi
  peak() {
    /usr/bin/time -f %M -o "${work}/peak" "${runner[@]}" --fires="$1" \
      >/dev/null 2>&1 </dev/null
    cat "${work}/peak"
  }
  # Under an emulator each firing costs a thousand times as much: fewer;
  # and the emulator's own translations of the code grow over the first
  # firings, so the fewer are enough to have run all of it.
  baseline=10
  firings=100000
  if ((${#runner[@]} > 1)); then
    baseline=1000
    firings=10000
  fi
  few=$(peak "${baseline}")
  many=$(peak "${firings}")
  echo "peak resident memory: ${few} KiB for ${baseline} firings, ${many} KiB for ${firings}"
  ((many - few <= 256)) ||
    fail "${firings} firings take $((many - few)) KiB more than ${baseline}"
else
  "${runner[@]}" --fires=1000 2>/dev/null </dev/null | sed 's/\r$//' >"${work}/out"
  problem=$(reports_problem "${work}/out" 1000)
  [[ -z ${problem} ]] || fail "${problem}"
  first=$(sed -n '1,/^End of address space check$/p' "${work}/out")
  last=$(tac "${work}/out" | sed -n '1,/^Checking for free address space...$/p' | tac)
  [[ ${first} == "${last}" ]] ||
    fail "the last report is not the first:"$'\n'"${first}"$'\n'"${last}"
fi
finish
