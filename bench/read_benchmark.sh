#!/usr/bin/env bash
# read_benchmark.sh: tarquellon-read in every output form, on a file and on a
# pipe, against wc -l and the awk line a user would write for the largest
# block of each report, on a log shaped like real ones; and its peak memory
# on logs of two sizes. Each ratio is printed beside its goal, and the
# output on the log, in every form, with one thread beside many.
# Usage: read_benchmark.sh READER MAKE_LOG [MEGABYTES]
set -euo pipefail
reader=$1
make_log=$2
megabytes=${3:-200}
work=$(mktemp -d)
trap 'rm -rf "${work}"' EXIT

"${make_log}" "${megabytes}" >"${work}/big.log"
"${make_log}" $((megabytes / 10)) >"${work}/tenth.log"
bytes=$(stat -c %s "${work}/big.log")
lines=$(wc -l <"${work}/big.log")
reports=$(grep -c 'Checking for free address space' "${work}/big.log")

awk_largest='/Checking for free address space/ { m = 0 }
/Mb available/ { v = $1 + 0; if (v > m) m = v }
/End of address space check/ { print m }'

# median_seconds COMMAND...: the median wall time of five runs, after one
# that warms the page cache. A status of 1 (a threshold) counts as a run.
median_seconds() {
  local runs=() start end
  "$@" >/dev/null 2>&1 || true
  for _ in 1 2 3 4 5; do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    runs+=($((end - start)))
  done
  printf '%s\n' "${runs[@]}" | sort -n | sed -n 3p | awk '{ printf "%.3f", $1 / 1e9 }'
}

# piped COMMAND...: COMMAND reading the big log from a pipe.
piped() {
  cat "${work}/big.log" | "$@"
}

peak_kib() {
  /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1
}

wc_s=$(median_seconds wc -l "${work}/big.log")
awk_s=$(median_seconds awk "${awk_largest}" "${work}/big.log")
echo "log: $((bytes / 1000000)) MB, ${lines} lines, ${reports} reports" \
  "(3 to 14 regions, 32- and 64-bit, some stamped, some CR LF)"
printf '%-34s %8s %9s %8s  %s\n' "" seconds "MB/s" "÷ wc -l" goal
# row NAME SECONDS GOAL: a line of the table.
row() {
  awk -v name="$1" -v s="$2" -v w="${wc_s}" -v goal="$3" -v bytes="${bytes}" \
    'BEGIN { printf "%-34s %8.3f %9.0f %8.2f  %s\n", name, s, bytes / s / 1e6, s / w, goal }'
}
row "wc -l" "${wc_s}" ""
row "awk, largest per report" "${awk_s}" ""
table_s=""
for form in table csv json changes svg; do
  case ${form} in
    table) args=() name="table" ;;
    csv | json) args=(--format="${form}") name=${form} ;;
    changes) args=(--changes) name="table --changes" ;;
    svg) args=(--svg="${work}/map.svg") name="table and --svg" ;;
  esac
  file_s=$(median_seconds "${reader}" "${args[@]}" "${work}/big.log")
  pipe_s=$(median_seconds piped "${reader}" "${args[@]}")
  [[ -n ${table_s} ]] || table_s=${file_s}
  row "tarquellon-read, ${name}, file" "${file_s}" "2 or less"
  row "tarquellon-read, ${name}, pipe" "${pipe_s}" "5 or less"
done
threads=$(nproc)
((threads <= 8)) || threads=8
bash "$(dirname "$0")/same_output.sh" "${reader}" "${work}/big.log" "${threads}" || exit 1
awk -v r="${table_s}" -v a="${awk_s}" 'BEGIN {
  printf "awk / tarquellon-read (table, file): %.1f (goal: 20 or more)\n", a / r }'
if [[ -x /usr/bin/time ]]; then
  echo "peak resident memory: $(peak_kib "${reader}" "${work}/tenth.log") KiB for" \
    "$((megabytes / 10)) MB, $(peak_kib "${reader}" "${work}/big.log") KiB for" \
    "${megabytes} MB; with --svg $(peak_kib "${reader}" --svg="${work}/map.svg" "${work}/big.log") KiB" \
    "(goal: 32768 KiB or less)"
fi

# A CI farm's logs, one a run: 1,000 logs of an hour's reports each, read
# as they are, as runs, and half of them as the baseline of the other half.
farm="${work}/farm"
mkdir "${farm}"
awk -v dir="${farm}" 'BEGIN {
  srand(7)
  for (f = 1; f <= 1000; f++) {
    file = sprintf("%s/run-%04d.log", dir, f)
    loss = 100 + rand() * 20
    for (i = 0; i <= 60; i++) {
      stamp = strftime("%Y-%m-%dT%H:%M:%SZ", 1797588000 + 60 * i, 1)
      mib = int(2000 - loss * i / 60 + rand() * 10)
      printf "%s Checking for free address space...\n", stamp >file
      printf "%s   %d.000Mb available from 0x10000000 to 0x%08X\n", stamp, mib, 268435456 + mib * 1048576 >file
      printf "%s   17.000Mb available from 0xC0000000 to 0xC1100000\n", stamp >file
      printf "%s End of address space check\n", stamp >file
      printf "app: working\n" >file
    }
    close(file)
  }
}'
farm_logs=("${farm}"/run-*.log)
baseline_args=()
for log in "${farm_logs[@]:0:500}"; do baseline_args+=(--baseline="${log}"); done
plain_s=$(median_seconds "${reader}" "${farm_logs[@]}")
runs_s=$(median_seconds "${reader}" --runs "${farm_logs[@]}")
baseline_s=$(median_seconds "${reader}" "${baseline_args[@]}" "${farm_logs[@]:500}")
awk -v p="${plain_s}" -v r="${runs_s}" -v b="${baseline_s}" 'BEGIN {
  printf "1,000 logs: %.3f s as they are; --runs %.3f s (%.2f), 500 against a --baseline of 500 %.3f s (%.2f) (goal: 2 or less)\n", p, r, r / p, b, b / p }'
