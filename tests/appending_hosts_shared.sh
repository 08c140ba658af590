# appending_hosts_shared.sh: what appending_hosts.sh and its Windows twin
# share: hosts that append to one log at once, the log read back, and the
# writes a report leaves in. Sourced, after test_harness.sh; the script sets
# program, reader (an array: what runs the reader, and the reader),
# line_end (the bytes of a line's end in hexadecimal: 0a, or 0d0a) and
# most_printed (how many bytes as printed a write may hold, or empty for
# any), and defines with_regions N COMMAND...: COMMAND in a process that
# holds N free regions.

# append_at_once HOSTS N FIRES LOG: HOSTS hosts with N free regions each
# fire FIRES times, appending to LOG at the same time.
append_at_once() {
  local pids=() pid host
  : >"$4"
  for ((host = 1; host <= $1; ++host)); do
    with_regions "$2" "${program}" --fires="$3" >>"$4" 2>"${work}/err${host}" </dev/null &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do
    wait "${pid}" || fail "a host's status $?: $(cat "${work}"/err[0-9]*)"
  done
}

# expect_whole LOG COUNT SIZE: the reader reads the COUNT reports of LOG,
# of SIZE bytes each, back whole, with status 0.
expect_whole() {
  local status whole
  "${reader[@]}" --format=csv "$1" >"${work}/csv" 2>"${work}/read_err"
  status=$?
  whole=$(tr -d '\r' <"${work}/csv" | awk -F, '
    NR == 1 { for (i = 1; i <= NF; ++i) if ($i == "status") at = i; next }
    $at == "whole" { ++n } END { print n + 0 }')
  [[ ${status} == 0 && ${whole} == "$2" ]] ||
    fail "reports of $3 bytes: ${whole} of $2 read back whole, status ${status}: $(head -5 "${work}/read_err")"
}

# expect_writes REPORT FEWEST MOST WRITES...: REPORT was written in FEWEST
# to MOST writes (MOST empty for any number more), of the sizes WRITES, each
# ending at a line's end and holding at most ${most_printed} bytes as
# printed (a line's end as one byte).
expect_writes() {
  local report=$1 fewest=$2 most=$3
  shift 3
  local written offset=0 count=0 end lines problem="" ends=$((${#line_end} / 2))
  for written in "$@"; do
    count=$((count + 1))
    end=$(tail -c +$((offset + written - ends + 1)) "${report}" | head -c "${ends}" | od -An -tx1 | tr -d ' ')
    lines=$(tail -c +$((offset + 1)) "${report}" | head -c "${written}" | tr -cd '\n' | wc -c)
    offset=$((offset + written))
    if [[ ${end} != "${line_end}" ]]; then
      problem="write ${count} of ${written} bytes ends at byte ${offset}, inside a line"
      break
    elif [[ -n ${most_printed} ]] && ((written - lines * (ends - 1) > most_printed)); then
      problem="write ${count} holds $((written - lines * (ends - 1))) bytes as printed"
      break
    fi
  done
  if [[ -z ${problem} ]] && ((offset != $(wc -c <"${report}"))); then
    problem="the writes hold ${offset} bytes of $(wc -c <"${report}")"
  fi
  [[ -z ${problem} ]] && (($# >= fewest)) && [[ -z ${most} || $# -le ${most} ]] ||
    fail "$# writes (${*:1:12}) for a report of $(wc -c <"${report}") bytes${problem:+: ${problem}}"
}
