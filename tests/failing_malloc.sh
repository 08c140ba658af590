#!/usr/bin/env bash
# failing_malloc.sh: the program with malloc failing from its Nth call on,
# for every N across a session: no abort, only whole reports, and where the
# check-in's allocation fails, its alert and status 3.
# Usage: failing_malloc.sh PRELOAD PROGRAM
set -u
source "$(dirname "$0")/report_lines.sh"
preload=$1
program=$2
source "$(dirname "$0")/test_harness.sh"

# allocations FIRES: how many allocations a session of FIRES firings makes.
allocations() {
  TARQUELLON_COUNT_MALLOC=1 LD_PRELOAD=${preload} "${program}" --fires="$1" \
    >/dev/null 2>"${work}/count" </dev/null
  sed -n 's/^allocations: //p' "${work}/count"
}
total=$(allocations 3)
[[ ${total} =~ ^[0-9]+$ ]] || { fail "no count: $(cat "${work}/count")"; finish; }
# The host takes nothing per firing.
many=$(allocations 100000)
if [[ ${many} != "${total}" ]]; then
  fail "100,000 firings make ${many} allocations, 3 make ${total}"
fi
# A long module name, and a datum, which the host takes from the heap.
long_name=--module-name=$(printf 'Tarquellon%.0s' {1..10})
for ((n = 0; n <= total + 1; ++n)); do
 for args in "--fires=3" "--fires=3 ${long_name}" "--fires=3 --input=${program}"; do
  # shellcheck disable=SC2086
  TARQUELLON_FAIL_MALLOC_FROM=${n} LD_PRELOAD=${preload} "${program}" ${args} \
    >"${work}/out" 2>"${work}/err" </dev/null
  status=$?
  reports=$(grep -cxF "${report_opening}" "${work}/out")
  problem=$(reports_problem "${work}/out" "${reports}")
  if ((status >= 128)); then
    fail "from call ${n}: killed by signal $((status - 128)): $(head -2 "${work}/err")"
  elif [[ -n ${problem} ]]; then
    fail "from call ${n}: ${problem}"
  elif grep -q 'Unable to allocate space for type checking.' "${work}/err"; then
    [[ ${status} == 3 && ${reports} == 0 ]] ||
      fail "from call ${n}: check-in failed, status ${status}, ${reports} reports"
  elif grep -q 'no room for the datum' "${work}/err"; then
    [[ ${status} == 3 && ${reports} == 3 ]] ||
      fail "from call ${n}: no room for the datum, status ${status}, ${reports} reports"
  elif [[ ${status} != 0 ]] && ! grep -q '^tarquellon: out of memory$' "${work}/err"; then
    fail "from call ${n}: status ${status}: $(head -2 "${work}/err")"
  elif [[ ${status} == 0 && ${reports} != 3 ]]; then
    fail "from call ${n}, ${args}: status 0 with ${reports} reports"
  fi
 done
done
echo "malloc failing from each of ${total} calls on"
finish
