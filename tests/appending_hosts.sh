#!/usr/bin/env bash
# appending_hosts.sh: hosts whose reports run to many KiB append them to one
# log at once, as soak runs do (`>> soak.log`): every report reads back
# whole, and a report longer than the host's buffer goes out in writes that
# each end at a line's end. A preload lays out REGIONS free regions over
# 16 MiB in each process.
# Usage: appending_hosts.sh PRELOAD PROGRAM READER REGIONS [LONG_REGIONS]
set -u
source "$(dirname "$0")/report_lines.sh"
preload=$1
program=$2
reader=("$3")
regions=$4
long_regions=${5:-}
line_end=0a
most_printed=""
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
finish
