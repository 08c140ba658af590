#!/usr/bin/env bash
# read_benchmark.sh: tarquellon-read in every output form, on a file and on a
# pipe, against wc -l and the awk line a user would write for the largest
# block of each report, on a log shaped like real ones; and its peak memory
# on logs of two sizes. Each ratio is printed beside its goal, and the
# output on the log, in every form, with one thread beside many. Then
# --changes against the table, on that log and on one of the module's own
# reports (MODULE --fires=200000), its peak memory on reports of 60,000
# regions that all change, and 10,000 small logs named on one command line
# against cat; the table on the file on 1, 2, 4, 8 and every processor's
# thread, each beside one thread in turns, by wall and processor time, and
# the default beside --threads=1 on logs from 10 KB to the whole, the
# module's own 20,000 reports among them, and a control of the same shape
# apart from the reader on each count beside its own work line by line;
# the line ends alone, found by one memchr a line and by the reader's scan;
# the load average at the start and the end.
# Usage: read_benchmark.sh READER MAKE_LOG [MEGABYTES [MODULE]]
# (MODULE: tarquellon beside READER where not given; tarquellon_make_runs,
# tarquellon_line_ends_benchmark and tarquellon_threads_control beside
# MAKE_LOG)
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
cat_wc_s=$(median_seconds piped wc -l)
awk_s=$(median_seconds awk "${awk_largest}" "${work}/big.log")
echo "log: $((bytes / 1000000)) MB, ${lines} lines, ${reports} reports" \
  "(3 to 14 regions, 32- and 64-bit, some stamped, some CR LF)"
printf '%-46s %8s %9s %8s  %s\n' "" seconds "MB/s" "ratio" goal
# row NAME SECONDS OVER GOAL: a line of the table, SECONDS ÷ OVER (wc -l's
# on the file, cat f | wc -l's through a pipe).
row() {
  awk -v name="$1" -v s="$2" -v w="$3" -v goal="$4" -v bytes="${bytes}" \
    'BEGIN { printf "%-46s %8.3f %9.0f %8.2f  %s\n", name, s, bytes / s / 1e6, s / w, goal }'
}
row "wc -l" "${wc_s}" "${wc_s}" ""
row "cat f | wc -l" "${cat_wc_s}" "${cat_wc_s}" ""
row "awk, largest per report, ÷ wc -l" "${awk_s}" "${wc_s}" ""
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
  file_goal="2 or less"
  [[ ${form} != changes ]] || file_goal="3 or less"
  row "tarquellon-read, ${name}, file ÷ wc -l" "${file_s}" "${wc_s}" "${file_goal}"
  row "  through a pipe ÷ cat f | wc -l" "${pipe_s}" "${cat_wc_s}" "1.5 or less"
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
# paired RUNS: the commands a_cmd and b_cmd (arrays) in turns, RUNS times
# each, after one of each that warms the page cache; prints A's and B's
# median wall and processor (user + system, the children's too) seconds
# and the medians of each pair's A ÷ B by wall and by processor time.
paired() {
  local runs=$1 i TIMEFORMAT='%3R %3U %3S'
  rm -f "${work}/paired.a" "${work}/paired.b"
  "${a_cmd[@]}" >/dev/null 2>&1 || true
  "${b_cmd[@]}" >/dev/null 2>&1 || true
  for ((i = 0; i < runs; i++)); do
    { time "${a_cmd[@]}" >/dev/null 2>&1; } 2>>"${work}/paired.a" || true
    { time "${b_cmd[@]}" >/dev/null 2>&1; } 2>>"${work}/paired.b" || true
  done
  paste -d' ' "${work}/paired.a" "${work}/paired.b" | awk '
    function max(a, b) { return a > b ? a : b }
    { aw[NR] = $1; ac[NR] = $2 + $3; bw[NR] = $4; bc[NR] = $5 + $6
      rw[NR] = $1 / max($4, 0.001); rc[NR] = ($2 + $3) / max($5 + $6, 0.001) }
    function median(v, n,   i, j, t) {
      for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) {
        t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
      return v[int((n + 1) / 2)]
    }
    END { printf "%.3f %.3f %.3f %.3f %.2f %.2f\n", median(aw, NR), median(ac, NR),
          median(bw, NR), median(bc, NR), median(rw, NR), median(rc, NR) }'
}
# The table on the big log's file on each thread count, beside one thread.
echo
echo "the table on the ${megabytes} MB file, each count beside --threads=1 in turns (medians of 7 pairs):"
printf '%-22s %8s %8s %8s %8s %8s %8s\n' threads "wall s" "cpu s" "one wall" "one cpu" "÷ wall" "÷ cpu"
processors=$(nproc)
for threads in 2 4 8 "${processors}" default; do
  a_cmd=("${reader}" "${work}/big.log")
  [[ ${threads} == default ]] || a_cmd=("${reader}" --threads="${threads}" "${work}/big.log")
  b_cmd=("${reader}" --threads=1 "${work}/big.log")
  read -r aw ac bw bc rw rc < <(paired 7)
  name=${threads}
  [[ ${threads} != "${processors}" ]] || name="${threads} (every processor)"
  [[ ${threads} != default ]] || name="default (cpu goal 1.3)"
  printf '%-22s %8s %8s %8s %8s %8s %8s\n' "${name}" "${aw}" "${ac}" "${bw}" "${bc}" "${rw}" "${rc}"
done
# The control of the same shape, apart from the reader
# (bench/threads_control.cc, beside MAKE_LOG): what the shape itself costs
# in processor time on each count, beside its own work line by line.
control=$(dirname "${make_log}")/tarquellon_threads_control
if [[ -x ${control} ]]; then
  echo
  echo "the control of the same shape (threads_control) on the file, each count beside its line by line in turns (medians of 7 pairs):"
  printf '%-22s %8s %8s %8s %8s %8s %8s\n' threads "wall s" "cpu s" "one wall" "one cpu" "÷ wall" "÷ cpu"
  # "8, whole": each report also kept whole in its block and read whole by
  # the main thread, as the reader hands its reports over.
  for threads in 1 2 4 8 "${processors}" "8 whole"; do
    read -r -a how <<<"${threads}"
    a_cmd=("${control}" "${work}/big.log" "${how[@]}")
    b_cmd=("${control}" "${work}/big.log" 0)
    read -r aw ac bw bc rw rc < <(paired 7)
    printf '%-22s %8s %8s %8s %8s %8s %8s\n' "${threads/ /, }" "${aw}" "${ac}" "${bw}" "${bc}" "${rw}" "${rc}"
  done
fi
# The default beside --threads=1 from 10 KB up: the threads only where
# they pay.
"${module}" --fires=20000 >"${work}/own.log" 2>/dev/null || true
head -c 10000 "${work}/tenth.log" | sed '$d' >"${work}/10k.log"
"${make_log}" 1 >"${work}/1m.log"
"${make_log}" 16 >"${work}/16m.log"
"${make_log}" 32 >"${work}/32m.log"
"${make_log}" 64 >"${work}/64m.log"
echo
echo "the default beside --threads=1, the table on a file, in turns (medians of 7 pairs; goals: wall 1.00 or less, cpu 1.3 or less):"
printf '%-34s %8s %8s %8s %8s %8s %8s\n' log "wall s" "cpu s" "one wall" "one cpu" "÷ wall" "÷ cpu"
for log in 10k 1m own 16m 32m 64m big; do
  [[ -s ${work}/${log}.log ]] || continue
  a_cmd=("${reader}" "${work}/${log}.log")
  b_cmd=("${reader}" --threads=1 "${work}/${log}.log")
  read -r aw ac bw bc rw rc < <(paired 7)
  size=$(stat -c %s "${work}/${log}.log")
  name=$(awk -v b="${size}" 'BEGIN { printf (b < 1e6 ? "%.0f KB" : "%.1f MB"), b < 1e6 ? b / 1e3 : b / 1e6 }')
  [[ ${log} != own ]] || name="${name}, the module's 20000 reports"
  printf '%-34s %8s %8s %8s %8s %8s %8s\n' "${name}" "${aw}" "${ac}" "${bw}" "${bc}" "${rw}" "${rc}"
done
rm -f "${work}"/{10k,1m,own,16m,32m,64m}.log
# The line ends alone, found by one memchr a line and by the scan.
echo
"$(dirname "${make_log}")/tarquellon_line_ends_benchmark" "${work}/big.log"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
