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

# report_size N: the size in bytes of a report made with N free regions,
# or nothing where such a process cannot be made.
report_size() {
  with_regions "$1" "${program}" >"${work}/sized" 2>/dev/null </dev/null || return 0
  wc -c <"${work}/sized"
}

# regions_for BYTES: how many free regions make a report of about BYTES
# bytes (lines of some 53 bytes each, measured on two reports); nothing
# where the process has no room for them.
regions_for() {
  local small large count size
  small=$(report_size 10)
  large=$(report_size 60)
  [[ -n ${small} && -n ${large} ]] && ((large > small)) || return 0
  count=$((10 + ($1 - small) * 50 / (large - small)))
  ((count < 1)) && count=1
  size=$(report_size "${count}")
  [[ -n ${size} ]] || return 0
  # Once more from there: the regions' lines are not all of one length.
  count=$((count + ($1 - size) * 50 / (large - small)))
  ((count < 1)) && count=1
  size=$(report_size "${count}")
  [[ -n ${size} ]] && ((size * 10 >= $1 * 9)) && echo "${count}"
}

# appenders_at_sizes HOSTS FIRES BYTES...: for each report size in BYTES,
# HOSTS hosts append FIRES reports of about that size each to one log at
# once, and every report reads back whole. A size the process has no room
# for is skipped, saying so.
appenders_at_sizes() {
  local hosts=$1 fires=$2 bytes count size
  shift 2
  for bytes in "$@"; do
    count=$(regions_for "${bytes}")
    if [[ -z ${count} ]]; then
      skip "no room for a report of ${bytes} bytes"
      continue
    fi
    size=$(report_size "${count}")
    append_at_once "${hosts}" "${count}" "${fires}" "${work}/log"
    expect_whole "${work}/log" $((hosts * fires)) "${size}"
  done
}

# buffered_hosts BYTES...: hosts that leave standard output's buffer at the
# C library's default, give it 512 bytes, or none: each report of about
# BYTES bytes is written in one write where it holds up to 64 KiB as
# printed, else in writes that each end at a line's end, as traced_writes N
# REPORT sees them. Where the process has no room for a report of BYTES,
# the report of ${regions} regions stands in for it (a 32-bit process holds
# some 200 regions 17 MiB apart at most).
buffered_hosts() {
  local buffer bytes count writes most
  for buffer in default 512 none; do
    for bytes in "$@"; do
      case_name="a host with the buffer ${buffer}, a report of ${bytes} bytes"
      count=$(regions_for "${bytes}")
      if [[ -z ${count} ]]; then
        skip "no room for it: a report of ${regions} regions in its place"
        count=${regions}
        bytes=$(report_size "${count}")
      fi
      mapfile -t writes < <(TARQUELLON_STANDIN_STDOUT_BUFFER=${buffer} \
        traced_writes "${count}" "${work}/buffered")
      if ((bytes < 65536)); then
        most=1
      else
        most=""
      fi
      expect_writes "${work}/buffered" 1 "${most}" "${writes[@]}"
    done
  done
}
