#!/usr/bin/env bash
# end_to_end.sh: runs the built program as a user would and checks its
# report, its messages and its exit statuses.
# Usage: end_to_end.sh PROGRAM [EMULATOR...]
set -u
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
runner=("$@" "${program}")
work=$(mktemp -d)
trap 'rm -rf "${work}"' EXIT
passed=0
failed=0

case_failed=0
fail() {
  echo "FAIL: $*"
  case_failed=1
}
# Counts the case just checked.
end_case() {
  if ((case_failed)); then ((failed += 1)); else ((passed += 1)); fi
  case_failed=0
}

# run ARGS...: the program's standard output, standard error and status go
# to ${work}/out, ${work}/err and ${status}.
run() {
  "${runner[@]}" "$@" >"${work}/out" 2>"${work}/err" </dev/null
  status=$?
  as_text "${work}/out" "${work}/err"
}

# A Windows program's text-mode output ends its lines in "\r\n": read it
# as text, as a Windows user's tools do. A Linux program's stays as it is.
as_text() {
  if ((${#runner[@]} > 1)); then sed -i 's/\r$//' "$@"; fi
}

region_line='^  [0-9]+\.[0-9]{3}Mb available from 0x[0-9A-F]{8,} to 0x[0-9A-F]{8,}$'

# check_reports N: standard output is exactly N well-formed reports.
check_reports() {
  local expected=$1 opening closing
  opening=$(grep -c '^Checking for free address space\.\.\.$' "${work}/out")
  closing=$(grep -c '^End of address space check$' "${work}/out")
  [[ ${opening} == "${expected}" && ${closing} == "${expected}" ]] ||
    { fail "${case_name}: ${opening} openings, ${closing} closings, not ${expected}"; return; }
  if grep -vE "${region_line}" "${work}/out" |
      grep -vxE 'Checking for free address space\.\.\.|End of address space check' >/dev/null; then
    fail "${case_name}: a line of another form in the report"
    return
  fi
  awk -v want="${expected}" '
    /^Checking/ { if (open) bad = 1; open = 1; next }
    /^End/ { if (!open) bad = 1; open = 0; next }
    { if (!open) bad = 1 }
    END { exit bad || open }' "${work}/out" || fail "${case_name}: lines outside a report"
}

expect() {
  local want_status=$1 want_reports=$2
  if [[ ${status} != "${want_status}" ]]; then
    fail "${case_name}: exit status ${status}, not ${want_status}"
    sed 's/^/  stderr: /' "${work}/err"
  else
    check_reports "${want_reports}"
  fi
}

# Runs that fire: arguments | exit status | reports.
while IFS='|' read -r args want_status want_reports; do
  case_name="[${args}]"
  # shellcheck disable=SC2086
  run ${args}
  expect "${want_status}" "${want_reports}"
  [[ ${args} == *--trace* || ! -s ${work}/err ]] ||
    fail "${case_name}: the host wrote to standard error: $(cat "${work}/err")"
  end_case
done <<'CASES'
|0|1
--fires=3|0|3
--fires=0|0|0
--fires=2 --interval=10|0|2
--alloc-error|3|1
--module-name=other|0|1
--module-name=Tarquellon --fires=1|0|1
CASES

# Bad command lines: nothing on standard output, status 2, one line that
# names the fault and points to --help.
while IFS='|' read -r args names; do
  case_name="[${args}]"
  # shellcheck disable=SC2086
  run ${args}
  if [[ ${status} != 2 ]]; then
    fail "${case_name}: exit status ${status}, not 2"
  elif [[ -s ${work}/out ]]; then
    fail "${case_name}: wrote to standard output"
  elif [[ $(wc -l <"${work}/err") != 1 ]] || ! grep -qF -- "${names}" "${work}/err" ||
      ! grep -qF -- "--help" "${work}/err"; then
    fail "${case_name}: message '$(cat "${work}/err")' should name '${names}' and --help"
  fi
  end_case
done <<'CASES'
--bogus|--bogus
--fires=abc|abc
--fires=-1|-1
--fires=99999999999999999999|99999999999999999999
--fires|--fires
--interval=soon|soon
--trace=1|--trace
stray|stray
--input=no-such-file|no-such-file
--fires=2 --input=.|--input
CASES

case_name="--input=FILE"
printf '%%s%%n\0binary' >"${work}/datum.bin"
pushd "${work}" >/dev/null
run --input=datum.bin
popd >/dev/null
expect 0 1
end_case

# A datum the host has no room for sets its allocation-error flag: the
# report comes in full, then status 3. The room is cut with an address-space
# limit, which only a plain Linux build can run under (Wine and the
# sanitizers reserve far more address space than the limit leaves).
if ((${#runner[@]} == 1)) && ! grep -qa __asan_init "${program}"; then
  case_name="--input=FILE too large for the host"
  truncate -s 256M "${work}/huge.bin"
  status=$(
    ulimit -v 131072
    "${program}" --input="${work}/huge.bin" >"${work}/out" 2>"${work}/err" </dev/null
    echo $?
  )
  expect 3 1
  grep -q 'no room for the datum' "${work}/err" ||
    fail "${case_name}: the host did not say it had no room"
  end_case
fi

case_name="--help"
run --help
[[ ${status} == 0 && ! -s ${work}/out ]] && grep -q -- '--fires=N' "${work}/err" ||
  fail "${case_name}: status ${status}, usage should go to standard error"
end_case

case_name="--trace"
run --trace
expect 0 1
sed -n 's/^zq: trace: //p' "${work}/err" >"${work}/calls"
cat >"${work}/want" <<'CALLS'
set_zq_FuncTable
set_zq_HookTable
set_zqModuleMetaTypeInit
set_zqPortCheckOut
set_zqPortCheckIn
zqMain
zqVerifyVersion(4, 0)
zqMetaTypeAdd(zq_zqMetaTypeMetaType)
zqMetaTypeAdd(zq_zqParameterMetaType)
zqModuleNameGet
zqInputPortOpen("Dump")
zqInputDataGet("Dump")
zqDataAllocErrorGet
CALLS
diff "${work}/want" "${work}/calls" >/dev/null ||
  fail "${case_name}: calls were:"$'\n'"$(cat "${work}/calls")"
end_case

case_name="--trace, both streams together"
"${runner[@]}" --trace --alloc-error >"${work}/both" 2>&1 </dev/null
status=$?
as_text "${work}/both"
order=$(grep -E '^(zq: trace: zqInputDataGet|Checking|End of|zq: trace: zqDataAllocErrorGet)' "${work}/both" |
  cut -c1-24 | tr '\n' '|')
[[ ${status} == 3 && ${order} == 'zq: trace: zqInputDataGe|Checking for free addres|End of address space che|zq: trace: zqDataAllocEr|' ]] ||
  fail "${case_name}: status ${status}, order ${order}"
end_case

echo "${passed} passed, ${failed} failed"
((failed == 0))
