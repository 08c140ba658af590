#!/usr/bin/env bash
# appending_hosts_windows.sh: the Windows program's reports of many KiB, as
# soak runs append them to one log (`>> soak.log`): every write ends at a
# line's end, CR LF and all, so that 16 hosts appending at once leave every
# report whole. A launcher reserves regions 17 MiB apart in each process.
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
reader=$4
regions=$5
long_regions=${6:-}
source "$(dirname "$0")/test_harness.sh"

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

# line_ends_problem REPORT WRITES...: what keeps each of the writes, of the
# given sizes, that make REPORT from ending at a line's end, CR LF and all,
# and from holding at most 64 KiB as printed; or nothing.
line_ends_problem() {
  local report=$1 offset=0 writes=0 written end lines
  shift
  for written in "$@"; do
    writes=$((writes + 1))
    end=$(tail -c +$((offset + written - 1)) "${report}" | head -c 2 | od -An -tx1 | tr -d ' ')
    lines=$(tail -c +$((offset + 1)) "${report}" | head -c "${written}" | tr -cd '\n' | wc -c)
    offset=$((offset + written))
    if [[ ${end} != 0d0a ]]; then
      echo "write ${writes} of ${written} bytes ends at byte ${offset}, inside a line"
      return
    elif ((written - lines > 65536)); then
      echo "write ${writes} holds $((written - lines)) bytes as printed"
      return
    fi
  done
  ((offset == $(wc -c <"${report}"))) || echo "the writes hold ${offset} bytes of $(wc -c <"${report}")"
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
  problem=$(line_ends_problem "${work}/traced" "${writes[@]}")
  [[ -z ${problem} && ${#writes[@]} == 1 ]] ||
    fail "${#writes[@]} writes (${writes[*]:0:12}) for a report of $(wc -c <"${work}/traced") bytes${problem:+: ${problem}}"
  end_case
  if [[ -n ${long_regions} ]]; then
    case_name="a report longer than 64 KiB, in writes that end at a line's end"
    mapfile -t writes < <(traced_writes "${long_regions}" "${work}/long")
    size=$(wc -c <"${work}/long")
    ((size - $(tr -cd '\n' <"${work}/long" | wc -c) > 65536)) ||
      fail "a report of ${size} bytes is not longer than 64 KiB as printed"
    problem=$(line_ends_problem "${work}/long" "${writes[@]}")
    [[ -z ${problem} && ${#writes[@]} -ge 2 ]] ||
      fail "${#writes[@]} writes (${writes[*]:0:12}) for a report of ${size} bytes${problem:+: ${problem}}"
    end_case
  fi
else
  skip "strace cannot trace here"
fi

case_name="16 hosts append 10 reports each to one log at once"
hosts=16
fires=10
: >"${work}/log"
pids=()
for ((host = 1; host <= hosts; ++host)); do
  with_regions "${regions}" "${program}" --fires="${fires}" >>"${work}/log" 2>"${work}/err${host}" </dev/null &
  pids+=($!)
done
for pid in "${pids[@]}"; do
  wait "${pid}" || fail "a host's status $?: $(cat "${work}"/err*)"
done
"${runner}" "${reader}" --format=csv "${work}/log" >"${work}/csv" 2>"${work}/read_err"
status=$?
whole=$(tr -d '\r' <"${work}/csv" | awk -F, 'NR == 1 { for (i = 1; i <= NF; ++i) if ($i == "status") at = i; next }
                 $at == "whole" { ++n } END { print n + 0 }')
[[ ${status} == 0 && ${whole} == $((hosts * fires)) ]] ||
  fail "reports of ${report_size} bytes: ${whole} of $((hosts * fires)) read back whole, status ${status}: $(head -5 "${work}/read_err")"
end_case
finish
