#!/usr/bin/env bash
# appending_hosts_windows.sh: the Windows program's reports of many KiB, as
# soak runs append them to one log (`>> soak.log`): every write ends at a
# line's end, CR LF and all, whatever buffer the host gives standard
# output, and a report holds the log while it is written, so that 16 hosts
# appending at once leave every report whole at any length. A launcher
# reserves regions 17 MiB apart in each process.
# Usage: appending_hosts_windows.sh RUNNER LAUNCHER PROGRAM READER REGIONS
#        [LONG_REGIONS]
# REGIONS makes a report of up to 64 KiB, which leaves in one write;
# LONG_REGIONS one longer, which leaves in writes of at most 64 KiB as
# printed.
set -u
source "$(dirname "$0")/report_lines.sh"
runner=$1
launcher=$2
program=$3
reader=("${runner}" "$4")
regions=$5
long_regions=${6:-}
line_end=0d0a
most_printed=65536
source "$(dirname "$0")/test_harness.sh"
source "$(dirname "$0")/appending_hosts_shared.sh"

# One Wine server for every run of the script (started before strace runs,
# so that strace follows the programs and not the server), gone a few
# seconds after the last.
export WINEPREFIX=${WINEPREFIX:-$(cd "$(dirname "${runner}")/.." && pwd)/build/wine-prefix}
"${runner}" "${launcher}" 0 "${program}" --fires=0 >/dev/null 2>&1 </dev/null
wineserver -p5 2>/dev/null || true

# with_regions N COMMAND...: COMMAND in a process that holds N free regions.
with_regions() {
  local count=$1
  shift
  "${runner}" "${launcher}" "${count}" "$@"
}

# traced_writes N REPORT: runs the program with N free regions, its report
# in REPORT, and prints the sizes of the writes that made the report, as
# strace sees them (each thread in a file of its own, so no write is split
# across lines of the trace).
traced_writes() {
  rm -f "${work}"/trace.*
  strace -ff -o "${work}/trace" -e trace=write -s 40 \
    "${runner}" "${launcher}" "$1" "${program}" >"$2" 2>"${work}/err" </dev/null ||
    fail "status $?: $(cat "${work}/err")"
  local file
  file=$(grep -l 'write([0-9]*, "Checking for free address space' "${work}"/trace.* | head -1)
  [[ -n ${file} ]] || return
  local fd
  fd=$(sed -nE 's/^write\(([0-9]+), "Checking for free address space.*/\1/p' "${file}" | head -1)
  sed -nE "s/^write\(${fd}, .*\) = ([0-9]+)\$/\1/p" "${file}"
}

case_name="a report of many KiB, with CR LF line ends"
with_regions "${regions}" "${program}" >"${work}/one" 2>"${work}/err" </dev/null ||
  fail "status $?: $(cat "${work}/err")"
report_size=$(wc -c <"${work}/one")
# 32-bit Wine keeps most of a process's space reserved for itself, which
# leaves no room for a report of 2 KiB without the large-address-aware flag.
((report_size > 2048)) ||
  skip "a report of ${report_size} bytes is no longer than the run-time's own writes of 2,047 bytes"
tr -d '\r' <"${work}/one" >"${work}/one.txt"
problem=$(reports_problem "${work}/one.txt" 1)
[[ -z ${problem} ]] || fail "${problem}"
(($(tr -cd '\r' <"${work}/one" | wc -c) == $(tr -cd '\n' <"${work}/one" | wc -c))) ||
  fail "not a CR before every LF"
grep -q $'\r\r' "${work}/one" && fail "a line end with two CRs"
end_case

if strace -o /dev/null true 2>/dev/null; then
  case_name="a report of up to 64 KiB, in one write"
  mapfile -t writes < <(traced_writes "${regions}" "${work}/traced")
  expect_writes "${work}/traced" 1 1 "${writes[@]}"
  end_case
  if [[ -n ${long_regions} ]]; then
    case_name="a report longer than 64 KiB, in writes that end at a line's end"
    mapfile -t writes < <(traced_writes "${long_regions}" "${work}/long")
    size=$(wc -c <"${work}/long")
    ((size - $(tr -cd '\n' <"${work}/long" | wc -c) > 65536)) ||
      fail "a report of ${size} bytes is not longer than 64 KiB as printed"
    expect_writes "${work}/long" 2 "" "${writes[@]}"
    end_case
  fi
else
  skip "strace cannot trace here"
fi

case_name="16 hosts append 10 reports each to one log at once"
append_at_once 16 "${regions}" 10 "${work}/log"
expect_whole "${work}/log" 160 "${report_size}"
end_case

if strace -o /dev/null true 2>/dev/null; then
  buffered_hosts 20000 300000
  end_case
fi

# The host's buffer is the C run-time's own from here on.
export TARQUELLON_STANDIN_STDOUT_BUFFER=default

case_name="16 hosts append 10 reports each of 1 KB, under and over 64 KiB and 300 KB"
appenders_at_sizes 16 10 1000 $((65536 - 1000)) $((65536 + 1000)) 300000
end_case
finish
