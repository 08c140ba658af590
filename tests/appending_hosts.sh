#!/usr/bin/env bash
# appending_hosts.sh: hosts whose reports run to many KiB append them to one
# log at once, as soak runs do (`>> soak.log`): every report reads back
# whole, and a report longer than the host's buffer goes out in writes that
# each end at a line's end, whatever buffer the host gives standard output;
# a report holds the log while it is written, and a host stopped holding it
# keeps no other's reports back for long. A preload lays out REGIONS free
# regions over 16 MiB in each process; another stops a process in the
# middle of a report.
# Usage: appending_hosts.sh PRELOAD STOP_PRELOAD PROGRAM READER REGIONS
#        [LONG_REGIONS]
set -u
source "$(dirname "$0")/report_lines.sh"
preload=$1
stop_preload=$2
program=$3
reader=("$4")
regions=$5
long_regions=${6:-}
line_end=0a
most_printed=65536
source "$(dirname "$0")/test_harness.sh"
source "$(dirname "$0")/appending_hosts_shared.sh"

# with_regions N COMMAND...: COMMAND in a process that holds N free regions.
with_regions() {
  local count=$1
  shift
  TARQUELLON_MAPPINGS=${count} TARQUELLON_MAPPINGS_LAYOUT=sparse \
    LD_PRELOAD=${preload} "$@"
}

case_name="two hosts append reports of many KiB to one log"
with_regions "${regions}" "${program}" >"${work}/one" 2>"${work}/err" </dev/null ||
  fail "status $?: $(cat "${work}/err")"
size=$(wc -c <"${work}/one")
((size > 4096)) || fail "a report of ${size} bytes fits in the C library's own buffer"
fires=100
append_at_once 2 "${regions}" "${fires}" "${work}/log"
expect_whole "${work}/log" $((2 * fires)) "${size}"
end_case

if [[ -n ${long_regions} ]]; then
  case_name="a report longer than the host's buffer, in writes that end at a line's end"
  if strace -o /dev/null true 2>/dev/null; then
    strace -o "${work}/trace" -e trace=write -E LD_PRELOAD="${preload}" \
      -E TARQUELLON_MAPPINGS="${long_regions}" -E TARQUELLON_MAPPINGS_LAYOUT=sparse \
      "${program}" >"${work}/long" 2>"${work}/err" </dev/null ||
      fail "status $?: $(cat "${work}/err")"
    size=$(wc -c <"${work}/long")
    ((size > 65536)) || fail "a report of ${size} bytes is not longer than 64 KiB"
    mapfile -t writes < <(sed -nE 's/^write\(1, .*\) = ([0-9]+)$/\1/p' "${work}/trace")
    expect_writes "${work}/long" 2 "" "${writes[@]}"
  else
    skip "strace cannot trace here"
  fi
  # Two such hosts at once: their reports may take turns, but line by line.
  append_at_once 2 "${long_regions}" 20 "${work}/long_log"
  cut=$(grep -vE "${report_region}" "${work}/long_log" |
    grep -cvxF -e "${report_opening}" -e "${report_closing}")
  [[ ${cut} == 0 ]] || fail "${cut} lines cut across writes"
  end_case
fi

# traced_writes N REPORT: runs the program with N free regions, its report
# in REPORT, and prints the sizes of its writes, as strace sees them.
traced_writes() {
  strace -o "${work}/trace" -e trace=write -E LD_PRELOAD="${preload}" \
    -E TARQUELLON_MAPPINGS="$1" -E TARQUELLON_MAPPINGS_LAYOUT=sparse \
    "${program}" >"$2" 2>"${work}/err" </dev/null ||
    fail "status $?: $(cat "${work}/err")"
  sed -nE 's/^write\(1, .*\) = ([0-9]+)$/\1/p' "${work}/trace"
}

if strace -o /dev/null true 2>/dev/null; then
  buffered_hosts 20000 300000
  end_case
else
  skip "strace cannot trace here"
fi

# The host's buffer is the C library's own from here on.
export TARQUELLON_STANDIN_STDOUT_BUFFER=default

case_name="16 hosts append 10 reports each of 1 KB, under and over 64 KiB and 300 KB"
appenders_at_sizes 16 10 1000 $((65536 - 1000)) $((65536 + 1000)) 300000
end_case

case_name="16 hosts that share one open file description"
count=$(regions_for 100000)
if [[ -n ${count} ]]; then
  size=$(report_size "${count}")
  : >"${work}/log"
  {
    for ((host = 1; host <= 16; ++host)); do
      with_regions "${count}" "${program}" --fires=10 2>"${work}/err${host}" </dev/null &
    done
    wait
  } >>"${work}/log"
  expect_whole "${work}/log" 160 "${size}"
else
  skip "no room for a report of 100000 bytes"
fi
end_case

case_name="reports of one write among reports of many"
short=$(regions_for 1000)
long=$(regions_for 300000)
if [[ -n ${long} ]]; then
  : >"${work}/log"
  pids=()
  # The short reports, many more of them, started last: they go on while
  # the long ones are written.
  for ((host = 1; host <= 16; ++host)); do
    if ((host <= 8)); then
      with_regions "${long}" "${program}" --fires=10 \
        >>"${work}/log" 2>"${work}/err${host}" </dev/null &
    else
      with_regions "${short}" "${program}" --fires=1000 \
        >>"${work}/log" 2>"${work}/err${host}" </dev/null &
    fi
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "${pid}" || fail "a host's status $?"; done
  expect_whole "${work}/log" $((8 * 10 + 8 * 1000)) "1000 and 300000"
else
  skip "no room for a report of 300000 bytes"
fi
end_case

# A host stopped in its first write holds the log: the others wait for it
# no longer than the bound, and write their reports whole without it,
# each host telling it once. Where a report is longer than one write, the
# stopped host's report, which theirs land inside, is the one damaged.
case_name="a host stopped holding the log"
count=$(regions_for 150000)
[[ -n ${count} ]] || count=${regions}
: >"${work}/log"
mkfifo "${work}/stopped"
TARQUELLON_STOP_AFTER_WRITES=1 TARQUELLON_STOP_NOTICE="${work}/stopped" \
  TARQUELLON_MAPPINGS=${count} TARQUELLON_MAPPINGS_LAYOUT=sparse \
  LD_PRELOAD="${preload} ${stop_preload}" "${program}" \
  >>"${work}/log" 2>"${work}/stopped_err" </dev/null &
stopped=$!
read -r -n 1 <"${work}/stopped"
with_regions "${count}" "${program}" --fires=2 >>"${work}/log" 2>"${work}/err" </dev/null ||
  fail "the other host's status $?: $(cat "${work}/err")"
told=$(grep -c "without its lock: another process held the lock past 2 s" "${work}/err")
[[ ${told} == 1 ]] || fail "told ${told} times: $(cat "${work}/err")"
kill -CONT "${stopped}"
wait "${stopped}" || fail "the stopped host's status $?"
whole=$("${reader[@]}" --format=csv "${work}/log" 2>/dev/null | awk -F, '
  NR == 1 { for (i = 1; i <= NF; ++i) if ($i == "status") at = i; next }
  $at == "whole" { ++n } END { print n + 0 }')
((whole >= 2)) || fail "${whole} reports read back whole, not the other host's 2"
end_case
finish
