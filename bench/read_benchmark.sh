#!/usr/bin/env bash
# read_benchmark.sh: tarquellon-read on a log of at least 200 MB, against
# wc -l and the awk line a user would write for the largest block of each
# report, and its peak memory on logs of two sizes.
# Usage: read_benchmark.sh READER PROGRAM [MEGABYTES]
set -euo pipefail
reader=$1
program=$2
megabytes=${3:-200}
work=$(mktemp -d)
trap 'rm -rf "${work}"' EXIT

# A log of the program's own reports, repeated to the size asked for.
"${program}" --fires=1000 >"${work}/reports.log" 2>/dev/null
seed_bytes=$(stat -c %s "${work}/reports.log")
copies=$((megabytes * 1000000 / seed_bytes + 1))
for ((i = 0; i < copies; ++i)); do cat "${work}/reports.log"; done >"${work}/big.log"
head -c $((megabytes * 100000)) "${work}/big.log" >"${work}/tenth.log"
bytes=$(stat -c %s "${work}/big.log")
lines=$(wc -l <"${work}/big.log")

awk_largest='/Checking for free address space/ { m = 0 }
/Mb available/ { v = $1 + 0; if (v > m) m = v }
/End of address space check/ { print m }'

# median_seconds COMMAND...: the median wall time of five runs, after one
# that warms the page cache.
median_seconds() {
  local runs=() start end
  "$@" >/dev/null
  for _ in 1 2 3 4 5; do
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    runs+=($((end - start)))
  done
  printf '%s\n' "${runs[@]}" | sort -n | sed -n 3p | awk '{ printf "%.3f", $1 / 1e9 }'
}

peak_kib() {
  /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1
}

read_s=$(median_seconds "${reader}" "${work}/big.log")
wc_s=$(median_seconds wc -l "${work}/big.log")
awk_s=$(median_seconds awk "${awk_largest}" "${work}/big.log")
echo "log: $((bytes / 1000000)) MB, ${lines} lines, $((copies * 1000)) reports"
# rate NAME SECONDS: a line of the table.
rate() {
  awk -v name="$1" -v s="$2" -v bytes="${bytes}" \
    'BEGIN { printf "%-26s %7.3f s  %6.0f MB/s\n", name, s, bytes / s / 1e6 }'
}
rate "tarquellon-read" "${read_s}"
rate "wc -l" "${wc_s}"
rate "awk, largest per report" "${awk_s}"
awk -v r="${read_s}" -v w="${wc_s}" -v a="${awk_s}" 'BEGIN {
  printf "tarquellon-read / wc -l: %.2f (goal: 3 or less)\n", r / w
  printf "awk / tarquellon-read: %.1f (goal: 10 or more)\n", a / r }'
if [[ -x /usr/bin/time ]]; then
  echo "peak resident memory: $(peak_kib "${reader}" "${work}/tenth.log") KiB for $((megabytes / 10)) MB," \
    "$(peak_kib "${reader}" "${work}/big.log") KiB for ${megabytes} MB (goal: under 32 MiB)"
fi
