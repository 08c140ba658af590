#!/usr/bin/env bash
# flat_memory.sh: the host takes nothing per firing. On Linux the resident
# memory of one run of 100,000 firings (under qemu-user, 10,000), taken at
# each tenth of it, grows by 256 KiB or less over the whole run along the
# median slope between those points (which a few pages mapped once, as the
# kernel does around a fault when a library is in the page cache on a busy
# machine, do not move; failing_malloc.sh counts the allocations
# themselves); on Windows (under Wine, where no such count is at hand) the
# last of 1,000 reports equals the first.
# Usage: flat_memory.sh --platform=linux|windows PROGRAM [RUNNER...]
set -u
source "$(dirname "$0")/report_lines.sh"
platform=${1#--platform=}
program=$2
shift 2
runner=("$@" "${program}")
source "$(dirname "$0")/test_harness.sh"

if [[ ${platform} == linux ]]; then
  # Under an emulator each firing costs a thousand times as much: fewer;
  # and the emulator's own translations of the code grow over the first
  # firings, so the first tenth is left out.
  firings=100000
  ((${#runner[@]} > 1)) && firings=10000
  # The run writes into a pipe the test reads a tenth at a time: at each
  # point it waits, the pipe full, within a pipe's worth of the tenth. Its
  # reports are alike, so a tenth's bytes are the first report's (read line
  # by line, as bash reads a pipe a byte at a time: another run's reports
  # may hold a region more or less) times a tenth of the firings.
  mkfifo "${work}/reports"
  "${runner[@]}" --fires="${firings}" >"${work}/reports" 2>/dev/null </dev/null &
  run=$!
  exec 3<"${work}/reports"
  report_bytes=0
  while IFS= read -r line <&3; do
    ((report_bytes += ${#line} + 1))
    [[ ${line} == "End of address space check" ]] && break
  done
  points=()
  for tenth in 1 2 3 4 5 6 7 8 9; do
    head -c $((report_bytes * firings / 10 - (tenth == 1 ? report_bytes : 0))) <&3 >/dev/null
    rss=$(sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB$/\1/p' "/proc/${run}/status" 2>/dev/null)
    [[ -n ${rss} ]] || break
    points+=("$((firings * tenth / 10)) ${rss}")
  done
  cat <&3 >/dev/null
  exec 3<&-
  wait "${run}" || fail "the run: status $?"
  echo "resident memory (firings KiB): ${points[*]}"
  if ((${#points[@]} < 9)); then
    fail "the run ended before its last tenth: ${points[*]}"
  else
    # The median of the slopes between every two points after the first.
    growth=$(printf '%s\n' "${points[@]:1}" | awk -v firings="${firings}" '
      { x[NR] = $1; y[NR] = $2 }
      END {
        n = 0
        for (i = 1; i <= NR; i++)
          for (j = i + 1; j <= NR; j++) slope[++n] = (y[j] - y[i]) / (x[j] - x[i])
        for (i = 2; i <= n; i++)
          for (j = i; j > 1 && slope[j - 1] > slope[j]; j--) {
            t = slope[j]; slope[j] = slope[j - 1]; slope[j - 1] = t
          }
        m = n % 2 ? slope[(n + 1) / 2] : (slope[n / 2] + slope[n / 2 + 1]) / 2
        printf "%d\n", m * firings
      }')
    echo "growth over ${firings} firings along the median slope: ${growth} KiB"
    ((growth <= 256)) || fail "${firings} firings take ${growth} KiB more along the median slope"
  fi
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
