#!/usr/bin/env bash
# read_benchmark.sh: tarquellon-read in every output form, on a file and on a
# pipe, against wc -l and the awk line a user would write for the largest
# block of each report, on a log shaped like real ones; and its peak memory
# on logs of two sizes. Each ratio is printed beside its goal, and the
# output on the log, in every form, with one thread beside many. Then
# --changes against the table, on that log and on one of the module's own
# reports (MODULE --fires=200000), its peak memory on reports of 60,000
# regions that all change, and 10,000 small logs named on one command line
# against cat; the load average at the start and the end.
# Usage: read_benchmark.sh READER MAKE_LOG [MEGABYTES [MODULE]]
# (MODULE: tarquellon beside READER where not given; tarquellon_make_runs
# beside MAKE_LOG)
set -euo pipefail
reader=$1
make_log=$2
megabytes=${3:-200}
module=${4:-$(dirname "${reader}")/tarquellon}
work=$(mktemp -d)
trap 'rm -rf "${work}"' EXIT
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"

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
  [[ ${form} != changes ]] || changes_s=${file_s}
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
# (tarquellon_make_runs beside MAKE_LOG: the same logs on every machine)
farm_names=()
for f in $(seq -f %04g 1 1000); do farm_names+=("${farm}/run-${f}.log"); done
"$(dirname "${make_log}")/tarquellon_make_runs" --farm 2005 110 10 5 7 "${farm_names[@]}"
farm_logs=("${farm}"/run-*.log)
baseline_args=()
for log in "${farm_logs[@]:0:500}"; do baseline_args+=(--baseline="${log}"); done
plain_s=$(median_seconds "${reader}" "${farm_logs[@]}")
runs_s=$(median_seconds "${reader}" --runs "${farm_logs[@]}")
baseline_s=$(median_seconds "${reader}" "${baseline_args[@]}" "${farm_logs[@]:500}")
awk -v p="${plain_s}" -v r="${runs_s}" -v b="${baseline_s}" 'BEGIN {
  printf "1,000 logs: %.3f s as they are; --runs %.3f s (%.2f), 500 against a --baseline of 500 %.3f s (%.2f) (goal: 2 or less)\n", p, r, r / p, b, b / p }'
# ratio NAME SECONDS OVER GOAL: a line of SECONDS ÷ OVER.
ratio() {
  awk -v name="$1" -v s="$2" -v over="$3" -v goal="$4" \
    'BEGIN { printf "%-44s %8.3f  %6.2f  %s\n", name, s, s / over, goal }'
}
echo
printf '%-44s %8s  %6s  %s\n' "--changes" seconds ratio goal
ratio "on the log above, ÷ the table" "${changes_s}" "${table_s}" "3 or less"
if [[ -x ${module} ]]; then
  "${module}" --fires=200000 >"${work}/own.log"
  own_table_s=$(median_seconds "${reader}" "${work}/own.log")
  own_changes_s=$(median_seconds "${reader}" --changes "${work}/own.log")
  ratio "the module's own 200000 reports, the table" "${own_table_s}" \
    "${own_table_s}" ""
  ratio "  --changes, ÷ the table" "${own_changes_s}" "${own_table_s}" \
    "2 or less"
fi
rm -f "${work}/own.log"
# Reports of 60,000 regions, every one of them moved between reports; each
# address in 16-bit pieces, which any awk prints in hexadecimal.
awk 'function hex(a) {
    return sprintf("0x%04X%04X%04X", int(a / 4294967296),
                   int(a / 65536) % 65536, a % 65536)
  }
  BEGIN {
  for (r = 0; r < 20; r++) {
    print "Checking for free address space..."
    for (i = 0; i < 60000; i++) {
      start = 17592186044416 + i * 67108864 + (r % 2) * 4096
      end = start + 33554432 + (r % 3) * 4096
      printf "  %.3fMb available from %s to %s\n", (end - start) / 1048576, hex(start), hex(end)
    }
    print "End of address space check"
  } }' >"${work}/wide.log"
wide_table_s=$(median_seconds "${reader}" "${work}/wide.log")
wide_changes_s=$(median_seconds "${reader}" --changes "${work}/wide.log")
ratio "20 reports of 60000 regions, the table" "${wide_table_s}" \
  "${wide_table_s}" ""
ratio "  --changes, ÷ the table" "${wide_changes_s}" "${wide_table_s}" ""
if [[ -x /usr/bin/time ]]; then
  echo "peak resident memory with --changes on them:" \
    "$(peak_kib "${reader}" --changes "${work}/wide.log") KiB (goal: 32768 KiB or less)"
fi
rm -f "${work}/wide.log"

# 10,000 small logs, each a few of the module's reports.
mkdir "${work}/small"
awk -v dir="${work}/small" 'BEGIN {
  for (f = 0; f < 10000; f++) {
    name = sprintf("%s/%05d.log", dir, f)
    printf "app: started %d\n", f > name
    for (r = 0; r < 3; r++) {
      print "Checking for free address space..." > name
      printf "  %.3fMb available from 0x%08X to 0x%08X\n", 64 + f % 7, 268435456, 268435456 + (64 + f % 7) * 1048576 > name
      print "  1024.000Mb available from 0x7F0040000000 to 0x7F0080000000" > name
      print "End of address space check" > name
    }
    close(name)
  } }'
small_cat_s=$(median_seconds cat "${work}"/small/*.log)
small_one_s=$(median_seconds "${reader}" --threads=1 "${work}"/small/*.log)
small_s=$(median_seconds "${reader}" "${work}"/small/*.log)
echo
printf '%-44s %8s  %6s  %s\n' "10000 small logs" seconds "÷ cat" goal
ratio "cat" "${small_cat_s}" "${small_cat_s}" ""
ratio "tarquellon-read --threads=1" "${small_one_s}" "${small_cat_s}" ""
ratio "tarquellon-read" "${small_s}" "${small_cat_s}" \
  "2 or less, and no more than --threads=1"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
