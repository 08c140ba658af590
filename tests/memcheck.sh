#!/usr/bin/env bash
# memcheck.sh: runs the program under valgrind's memcheck: no error, and
# nothing left at exit but the type-checking area, which lives until the end.
# Usage: memcheck.sh PROGRAM
set -u
program=$1
log=$(mktemp)
trap 'rm -f "${log}"' EXIT
valgrind --error-exitcode=99 --leak-check=full --show-leak-kinds=all \
  --errors-for-leak-kinds=definite,indirect,possible \
  "${program}" --fires=3 --input="${program}" >/dev/null 2>"${log}"
status=$?
source "$(dirname "$0")/test_harness.sh"
((status == 0)) || fail "exit status ${status}"
grep -q 'ERROR SUMMARY: 0 errors' "${log}" || fail "memcheck found errors"
grep -q 'in use at exit: 4 bytes in 1 blocks' "${log}" ||
  fail "more than the type-checking area is left at exit"
grep -A2 'still reachable in loss record 1 of 1' "${log}" | grep -q modulePortCheckIn ||
  fail "the block left at exit is not the type-checking area"
((case_failed == 0)) || cat "${log}"
finish
