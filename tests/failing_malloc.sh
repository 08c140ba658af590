#!/usr/bin/env bash
# failing_malloc.sh: the program with malloc failing from its Nth call on,
# for every N across each command line the host takes or refuses, and under
# an address-space limit that leaves it no heap: never a signal, and the
# status the README gives: 2 for a bad command line, 1 for out of memory,
# 3 where the check-in's allocation fails or there is no room for the datum,
# else what the line answers when memory is there.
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
name_too_long=--module-name=$(printf 'n%.0s' {1..1024})
# ARGS | STATUS | FIRINGS: each command line, with the status it answers
# when memory is there and the firings it asks for.
command_lines="\
--fires=3|0|3
--fires 3|0|3
--fir=3 --|0|3
--|0|1
--fires=3 ${long_name}|0|3
--fires=3 --input=${program}|0|3
--input=${program} ${long_name}|0|1
--inp ${program} --module-name Tarquellon|0|1
--fires=x|2|0
--fires|2|0
--bogus|2|0
--in|2|0
foo|2|0
-- foo|2|0
--help|0|0
-h|0|0
--version|0|0
--trace|0|1
--trace=1|2|0
--alloc-error|3|1
--interval=1|0|1
--interval=x|2|0
--input=|2|0
--input=/missing/file|2|1
${name_too_long}|2|0"

# judge ARGS STATUS FIRINGS: the run in out, err and status, against the
# one made with memory there (ref_out, ref_err). A lost allocation may
# fail the check-in (its alert, status 3, no firing) or leave no room for
# the datum (status 3, and the firings, unless the check-in fails too);
# else the run is the same as with memory, less the regions' figures.
# Bash's own tests where it can, as it runs some thousand times.
judge() {
  local args=$1 want=$2 firings=$3 err problem
  err=$'\n'$(<"${work}/err")$'\n'
  if ((status >= 128)); then
    fail "killed by signal $((status - 128)): ${err:1:200}"
  elif [[ ${err} == *$'\ntarquellon: out of memory\n'* ]]; then
    [[ ${status} == 1 ]] || fail "out of memory, status ${status}, not 1"
  elif [[ ${err} == *$'\ntarquellon: alert: Unable to allocate space for type checking.\n'* ]]; then
    [[ ${status} == 3 && ! -s ${work}/out && ${firings} != 0 ]] ||
      fail "check-in failed, status ${status}, standard output: $(head -c 200 "${work}/out")"
  elif [[ ${err} == *$'\ntarquellon: no room for the datum'* ]]; then
    problem=$(reports_problem "${work}/out" "${firings}")
    # --input in any of its forms: --inp is the shortest.
    [[ ${args} == *--inp* ]] || fail "no room for a datum it was not given"
    [[ ${status} == 3 && -z ${problem} ]] ||
      fail "no room for the datum, status ${status}: ${problem}"
  elif [[ ${status} != "${want}" ]]; then
    fail "status ${status}, not ${want}: ${err:1:200}"
  elif [[ ${err} != "${ref_err}" ]]; then
    fail "standard error was: ${err:1:200}"
  elif ((firings > 0 && (want == 0 || want == 3))); then
    problem=$(reports_problem "${work}/out" "${firings}")
    [[ -z ${problem} ]] || fail "${problem}"
  elif [[ $(<"${work}/out") != "${ref_out}" ]]; then
    fail "standard output is not what it is with memory"
  fi
}

# The address-space limits (KiB) that leave the host little or no heap:
# from the lowest at which the program starts at all (below it the loader
# fails, with status 127) to 128 KiB above. At the lowest, the check-in's
# allocation fails, as every malloc has from the first.
starts() {
  (
    ulimit -v "$1"
    "${program}" --help >/dev/null 2>&1 </dev/null
  )
  [[ $? != 127 ]]
}
low=1024 high=1048576
starts "${high}" || fail "the program does not start under ulimit -v ${high}"
while ((high - low > 4)); do
  middle=$(((low + high) / 2))
  if starts "${middle}"; then high=${middle}; else low=${middle}; fi
done
limits=()
for ((limit = high; limit <= high + 128; limit += 16)); do limits+=("${limit}"); done
no_heap=0

while IFS='|' read -r args want firings; do
  case_name="'${args:0:60}'"
  # shellcheck disable=SC2086
  TARQUELLON_COUNT_MALLOC=1 LD_PRELOAD=${preload} "${program}" ${args} \
    >"${work}/ref_out" 2>"${work}/ref_err" </dev/null
  status=$?
  calls=$(sed -n 's/^allocations: //p' "${work}/ref_err")
  sed -i '/^allocations: /d' "${work}/ref_err"
  ref_err=$'\n'$(<"${work}/ref_err")$'\n'
  ref_out=$(<"${work}/ref_out")
  if [[ ${status} != "${want}" || ! ${calls} =~ ^[0-9]+$ ]]; then
    fail "with memory, status ${status}, not ${want}; count '${calls}'"
    end_case
    continue
  fi
  for ((n = 0; n <= calls + 1; ++n)); do
    case_name="'${args:0:60}', malloc failing from call ${n}"
    # shellcheck disable=SC2086
    TARQUELLON_FAIL_MALLOC_FROM=${n} LD_PRELOAD=${preload} "${program}" ${args} \
      >"${work}/out" 2>"${work}/err" </dev/null
    status=$?
    judge "${args}" "${want}" "${firings}"
  done
  for limit in "${limits[@]}"; do
    case_name="'${args:0:60}', ulimit -v ${limit}"
    status=$(
      ulimit -v "${limit}"
      # shellcheck disable=SC2086
      "${program}" ${args} >"${work}/out" 2>"${work}/err" </dev/null
      echo $?
    )
    # 127 is the loader's, which found no room for a library: the host,
    # which answers 0 to 3, never ran.
    ((status == 127)) && continue
    grep -qF 'Unable to allocate space for type checking.' "${work}/err" && no_heap=1
    # The alert that tells of the limit comes with any report under it, and
    # its trace with --trace.
    sed -i -E '/^tarquellon: (alert: |trace: zqModAlert\(")The address-space limit \(RLIMIT_AS, /d' "${work}/err"
    judge "${args}" "${want}" "${firings}"
  done
  end_case
done <<<"${command_lines}"
case_name="an address-space limit"
((no_heap)) || fail "no limit from ${limits[0]} KiB on left the host without heap"

finish
