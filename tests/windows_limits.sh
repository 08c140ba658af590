#!/usr/bin/env bash
# windows_limits.sh: the Windows program's alerts beside its reports. A
# 32-bit program without the large-address-aware flag, on 64-bit Windows
# (Wine's WOW64 here), is alerted to the flag once, at its first report; one
# with the flag, or a 64-bit one, never. The commit left is reported where it is
# less than the largest region listed, always for a 64-bit process, whose
# space is larger than any commit, and the reader reads it as a limit.
# Usage: windows_limits.sh OBJDUMP PROGRAM READER [RUNNER...]
set -u
source "$(dirname "$0")/report_lines.sh"
objdump=$1
program=$2
reader=$3
shift 3
runner=("$@")
source "$(dirname "$0")/test_harness.sh"

headers=$("${objdump}" -p "${program}")
if grep -q 'file format pei-i386' <<<"${headers}"; then wide=0; else wide=1; fi
if grep -q 'large address aware' <<<"${headers}"; then aware=1; else aware=0; fi

"${runner[@]}" "${program}" --fires=3 >"${work}/out" 2>"${work}/err" </dev/null
status=$?
sed -i 's/\r$//' "${work}/out" "${work}/err"
((status == 0)) || fail "status ${status}: $(cat "${work}/err")"
problem=$(reports_problem "${work}/out" 3)
[[ -z ${problem} ]] || fail "${problem}"

case_name="the large-address-aware flag"
flag='tarquellon: alert: This 32-bit program lacks the large-address-aware flag (IMAGE_FILE_LARGE_ADDRESS_AWARE): with it, 64-bit Windows would give it 4 GiB of address space where it has 2 GiB'
alerts=$(grep -cxF "${flag}" "${work}/err")
if ((wide == 0 && aware == 0)); then want=1; else want=0; fi
((alerts == want)) ||
  fail "alerted ${alerts} times, not ${want} (64-bit: ${wide}, flag: ${aware}):"$'\n'"$(cat "${work}/err")"
end_case

case_name="the commit left"
commit='tarquellon: alert: The commit limit \((system commit limit|JOB_OBJECT_LIMIT_PROCESS_MEMORY|JOB_OBJECT_LIMIT_JOB_MEMORY), [0-9]+\.[0-9]{3}Mb\) leaves [0-9]+\.[0-9]{3}Mb to map, less than the largest free region \([0-9]+\.[0-9]{3}Mb\)'
others=$(grep -vxF "${flag}" "${work}/err" | grep -vxE "${commit}")
[[ -z ${others} ]] || fail "other alerts: ${others}"
commits=$(grep -cxE "${commit}" "${work}/err")
if ((wide)); then
  ((commits == 3)) || fail "a 64-bit process reported the commit ${commits} times in 3 reports"
fi
if ((commits > 0)); then
  # The reader takes it as a limit, with what it leaves as the room left.
  cat "${work}/out" "${work}/err" >"${work}/log"
  "${runner[@]}" "${reader}" --format=csv "${work}/log" >"${work}/read" 2>&1
  sed -i 's/\r$//' "${work}/read"
  grep -q 'system commit limit' "${work}/read" ||
    fail "the reader did not read the commit as a limit:"$'\n'"$(cat "${work}/read")"
fi
end_case
finish
