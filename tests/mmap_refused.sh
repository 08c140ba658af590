#!/usr/bin/env bash
# mmap_refused.sh: the program under a seccomp filter that refuses mmap with
# MAP_FIXED_NOREPLACE, as a sandbox's may: its reports come whole, with no
# alert and status 0, the top asked with hints instead.
# Usage: mmap_refused.sh PRELOAD PROGRAM
set -u
source "$(dirname "$0")/report_lines.sh"
preload=$1
program=$2
source "$(dirname "$0")/test_harness.sh"

LD_PRELOAD=${preload} "${program}" --fires=3 >"${work}/out" 2>"${work}/err" </dev/null
status=$?
if ((status == 77)); then
  skip "a seccomp filter cannot be installed here: $(cat "${work}/err")"
elif ((status != 0)); then
  fail "status ${status}: $(cat "${work}/err")"
else
  problem=$(reports_problem "${work}/out" 3)
  [[ -z ${problem} ]] || fail "${problem}"
  [[ ! -s ${work}/err ]] || fail "standard error was: $(cat "${work}/err")"
fi
finish
