#!/usr/bin/env bash
# end_to_end.sh: runs the built program as a user would and checks its
# report, its messages and its exit statuses.
# Usage: end_to_end.sh --platform=linux|windows --sanitized=0|1 PROGRAM [RUNNER...]
# RUNNER is what runs the program (Wine's, for Windows), if anything.
set -u
source "$(dirname "$0")/report_lines.sh"
platform=${1#--platform=}
sanitized=${2#--sanitized=}
program=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
shift 3
runner=("$@" "${program}")
source "$(dirname "$0")/test_harness.sh"

# A Windows program's text-mode output ends its lines in "\r\n": read it
# as text, as a Windows user's tools do. A Linux program's stays as it is.
# On Windows the alerts of the commit left (given with every report of a
# 64-bit process, whose space is larger than any commit) and of the
# large-address-aware flag are left out, with their traced calls:
# windows_limits.sh checks them.
as_text() {
  if [[ ${platform} == windows ]]; then
    sed -i -E -e 's/\r$//' \
      -e '/^tarquellon: (alert: |trace: zqModAlert\(")(The commit limit \(|This 32-bit program lacks the large-address-aware flag)/d' \
      "$@"
  fi
}

# run ARGS...: the program's standard output, standard error and status go
# to ${work}/out, ${work}/err and ${status}.
run() {
  "${runner[@]}" "$@" >"${work}/out" 2>"${work}/err" </dev/null
  status=$?
  as_text "${work}/out" "${work}/err"
}

# check_reports N: standard output is exactly N well-formed reports.
check_reports() {
  local problem
  problem=$(reports_problem "${work}/out" "$1")
  [[ -z ${problem} ]] || fail "${problem}"
}

expect() {
  local want_status=$1 want_reports=$2
  if [[ ${status} != "${want_status}" ]]; then
    fail "exit status ${status}, not ${want_status}"
    sed 's/^/  stderr: /' "${work}/err"
  else
    check_reports "${want_reports}"
  fi
}

# fires NAME STATUS REPORTS ARGS...: a run that fires, with nothing from the
# host on standard error unless it traces.
fires() {
  case_name=$1
  local want_status=$2 want_reports=$3
  shift 3
  run "$@"
  expect "${want_status}" "${want_reports}"
  [[ " $* " == *" --trace "* || ! -s ${work}/err ]] ||
    fail "the host wrote to standard error: $(cat "${work}/err")"
  end_case
}

fires "one firing" 0 1
fires "three firings" 0 3 --fires=3
fires "no firing" 0 0 --fires=0
fires "firings apart" 0 2 --fires=2 --interval=10
fires "values apart from their options" 0 2 --fires 2 --interval 10
fires "options cut short" 0 2 --fir=2 --int 10
fires "the end of the options" 0 3 --fires=3 --

# The interval lies between firings, in milliseconds: none before the first.
case_name="one firing with a long interval"
timeout 60 "${runner[@]}" --fires=1 --interval=3600000 >"${work}/out" 2>"${work}/err" </dev/null
status=$?
as_text "${work}/out" "${work}/err"
if [[ ${status} == 124 ]]; then fail "waited before the first firing"; else expect 0 1; fi
end_case
case_name="three firings 500 ms apart"
start=$(date +%s%N)
run --fires=3 --interval=500
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
expect 0 3
((elapsed_ms >= 1000)) || fail "took ${elapsed_ms} ms, not 1000 or more"
end_case
fires "the allocation-error flag" 3 1 --alloc-error
fires "the allocation-error flag, two firings" 3 2 --alloc-error --fires=2
# No firing: no call answered 3.
fires "the allocation-error flag, no firing" 0 0 --alloc-error --fires=0
fires "another module's name" 0 1 --module-name=other
fires "a name that holds a space" 0 1 "--module-name=Tarquellon Two"
fires "its own name" 0 1 --module-name=Tarquellon --fires=1

# rejects NAME NAMES ARGS...: a bad command line: nothing on standard output,
# status 2, a line that names NAMES, then one that points to --help.
rejects() {
  case_name=$1
  local names=$2
  shift 2
  run "$@"
  if [[ ${status} != 2 ]]; then
    fail "exit status ${status}, not 2"
  elif [[ -s ${work}/out ]]; then
    fail "wrote to standard output"
  elif [[ $(wc -l <"${work}/err") != 2 ]] ||
      ! head -n 1 "${work}/err" | grep -qF -- "tarquellon: " ||
      ! head -n 1 "${work}/err" | grep -qF -- "${names}" ||
      [[ $(sed -n 2p "${work}/err") != "Try 'tarquellon --help'." ]]; then
    fail "message '$(cat "${work}/err")' should name '${names}', then --help"
  fi
  end_case
}

rejects "an unknown option" --bogus --bogus
rejects "a count that is no number" abc --fires=abc
rejects "a negative count" -1 --fires=-1
rejects "a count too large" 99999999999999999999 --fires=99999999999999999999
rejects "a count missing" --fires --fires
rejects "an interval that is no number" soon --interval=soon
rejects "a flag with a value" --trace --trace=1
rejects "a stray argument" stray stray
rejects "an argument after the options' end" stray --fires=2 -- stray
rejects "an option after the options' end" "'--trace'" -- --trace
rejects "a count missing at the end" --fires --trace --fires
rejects "an ambiguous option" "--interval or --input" --in=x
rejects "a stray argument that holds a space" "stray one" "stray one"
rejects "a datum that is not there" no-such-file --input=no-such-file
rejects "a datum that is a folder" --input --fires=2 --input=.
# A long path is quoted whole up to 4096 bytes, and cut there with "...":
# the line still ends with its closing quote and the reason.
long_dir=${work}/$(printf 'd%.0s' {1..200})/$(printf 'd%.0s' {1..200})/$(printf 'd%.0s' {1..200})
for path in "${long_dir}/missing.bin" "${long_dir}$(printf '/%.0s..' {1..1500})/missing.bin"; do
  quoted=${path:0:4096}
  ((${#path} > 4096)) && quoted="${quoted}..."
  case_name="a datum whose path has ${#path} bytes"
  run --input="${path}"
  first=$(head -1 "${work}/err")
  prefix="tarquellon: --input: cannot read '${quoted}': "
  if [[ ${status} != 2 ]]; then
    fail "exit status ${status}, not 2"
  elif [[ ${first:0:${#prefix}} != "${prefix}" || ${#first} -le ${#prefix} ]]; then
    fail "message '${first: -80}' is not the path quoted, then a reason"
  fi
  end_case
done
truncate -s 65M "${work}/larger.bin"
rejects "a datum larger than the host takes" "64 MiB" --input="${work}/larger.bin"
truncate -s 64M "${work}/largest.bin"
fires "a datum of 64 MiB, the most the host takes" 0 1 --input="${work}/largest.bin"
truncate -s $((64 * 1024 * 1024 + 1)) "${work}/largest.bin"
rejects "a datum of one byte more" "64 MiB" --input="${work}/largest.bin"
rm -f "${work}/larger.bin" "${work}/largest.bin"
# A 32-bit build opens it too, and names the limit, not EOVERFLOW.
truncate -s 3G "${work}/past-2-gib.bin"
rejects "a datum past 2 GiB" "64 MiB" --input="${work}/past-2-gib.bin"
rm -f "${work}/past-2-gib.bin"
if [[ ${platform} == linux ]]; then
  rejects "a datum that never ends" "64 MiB" --input=/dev/zero
fi

case_name="a datum from a file"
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
case_name="a datum too large for the host"
if [[ ${platform} == linux && ${sanitized} == 0 && ${#runner[@]} == 1 ]]; then
  truncate -s 60M "${work}/huge.bin"
  status=$(
    ulimit -v 60000
    "${runner[@]}" --input="${work}/huge.bin" >"${work}/out" 2>"${work}/err" </dev/null
    echo $?
  )
  expect 3 1
  grep -q 'no room for the datum' "${work}/err" ||
    fail "the host did not say it had no room"
  end_case
else
  skip "an address-space limit leaves this build no room to start"
fi

# An address-space limit nearer than the largest free region is reported, once
# the report is whole, with its figures; the status stays the module's.
case_name="an address-space limit"
if [[ ${platform} == linux && ${sanitized} == 0 && ${#runner[@]} == 1 ]]; then
  status=$(
    ulimit -v 200000
    "${runner[@]}" >"${work}/out" 2>"${work}/err" </dev/null
    echo $?
  )
  expect 0 1
  [[ $(wc -l <"${work}/err") == 1 ]] &&
    grep -qxE 'tarquellon: alert: The address-space limit \(RLIMIT_AS, 195\.312Mb\) leaves [0-9]+\.[0-9]{3}Mb to map, less than the largest free region \([0-9]+\.[0-9]{3}Mb\)' \
      "${work}/err" || fail "standard error was: $(cat "${work}/err")"
  # The region it is weighed against is the largest listed, wherever it lies.
  largest=$(sed -nE 's/^  ([0-9]+\.[0-9]{3})Mb available from .*/\1/p' "${work}/out" | sort -g | tail -1)
  last=$(sed -nE 's/^  ([0-9]+\.[0-9]{3})Mb available from .*/\1/p' "${work}/out" | tail -1)
  grep -qF "less than the largest free region (${largest}Mb)" "${work}/err" ||
    fail "the alert does not weigh the limit against the largest region listed, ${largest} MiB: $(cat "${work}/err")"
  [[ ${largest} != "${last}" ]] || skip "the largest region listed is the last"
  end_case
else
  skip "an address-space limit leaves this build no room to start"
fi

# The data limit counts private writable mappings (Linux 4.7 and later):
# reported as the address-space limit is, and where both apply, a line each.
case_name="a data limit, and two limits at once"
if [[ ${platform} == linux && ${sanitized} == 0 && ${#runner[@]} == 1 ]]; then
  room='leaves [0-9]+\.[0-9]{3}Mb to map, less than the largest free region \([0-9]+\.[0-9]{3}Mb\)'
  as_line="tarquellon: alert: The address-space limit \(RLIMIT_AS, 195\.312Mb\) ${room}"
  data_line="tarquellon: alert: The data limit \(RLIMIT_DATA, 97\.656Mb\) ${room}"
  status=$(
    ulimit -d 100000
    "${runner[@]}" >"${work}/out" 2>"${work}/err" </dev/null
    echo $?
  )
  expect 0 1
  [[ $(wc -l <"${work}/err") == 1 ]] && grep -qxE "${data_line}" "${work}/err" ||
    fail "under ulimit -d, standard error was: $(cat "${work}/err")"
  status=$(
    ulimit -v 200000 -d 100000
    "${runner[@]}" >"${work}/out" 2>"${work}/err" </dev/null
    echo $?
  )
  expect 0 1
  [[ $(wc -l <"${work}/err") == 2 ]] &&
    sed -n 1p "${work}/err" | grep -qxE "${as_line}" &&
    sed -n 2p "${work}/err" | grep -qxE "${data_line}" ||
    fail "under both limits, standard error was: $(cat "${work}/err")"
  end_case
else
  skip "a data limit leaves this build no room to start"
fi

case_name="--help"
run --help
[[ ${status} == 0 && ! -s ${work}/err ]] && grep -q -- '--fires=N' "${work}/out" ||
  fail "status ${status}, usage should go to standard output"
end_case

case_name="--trace"
run --trace
expect 0 1
sed -n 's/^tarquellon: trace: //p' "${work}/err" >"${work}/calls"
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
  fail "calls were:"$'\n'"$(cat "${work}/calls")"
end_case

case_name="--trace, both streams together"
"${runner[@]}" --trace --alloc-error >"${work}/both" 2>&1 </dev/null
status=$?
as_text "${work}/both"
order=$(grep -E '^(tarquellon: trace: zqInputDataGet|Checking|End of|tarquellon: trace: zqDataAllocErrorGet)' "${work}/both" |
  sed 's/^tarquellon: trace: //' | cut -c1-24 | tr '\n' '|')
[[ ${status} == 3 && ${order} == 'zqInputDataGet("Dump")|Checking for free addres|End of address space che|zqDataAllocErrorGet|' ]] ||
  fail "status ${status}, order ${order}"
end_case

# lost_output NAME REASON: the run just made lost its output: status 1, and
# one line on standard error that says so and why (any reason where REASON
# is empty).
lost_output() {
  case_name=$1
  local reason=$2
  as_text "${work}/err"
  if [[ ${status} != 1 ]]; then
    fail "exit status ${status}, not 1"
  fi
  local line want="tarquellon: cannot write standard output: ${reason}"
  line=$(cat "${work}/err")
  if [[ -n ${reason} ]]; then
    [[ ${line} == "${want}" ]]
  else
    [[ ${line} == "${want}"?* && ${line} != *$'\n'* ]]
  fi || fail "standard error was: ${line}"
  end_case
}

# The firings stop at the first report that cannot be written.
case_name="standard output on a full device"
"${runner[@]}" --fires=3 --trace >/dev/full 2>"${work}/err" </dev/null
status=$?
firings=$(grep -c '^tarquellon: trace: zqInputPortOpen' "${work}/err")
((firings == 1)) || fail "fired ${firings} times"
sed -i '/^tarquellon: trace: /d' "${work}/err"
lost_output "${case_name}" "No space left on device"

"${runner[@]}" --help >/dev/full 2>"${work}/err" </dev/null
status=$?
lost_output "--help on a full device" "No space left on device"

"${runner[@]}" --fires=3 >&- 2>"${work}/err" </dev/null
status=$?
lost_output "standard output closed" "Bad file descriptor"

# The reader leaves after one byte; with SIGPIPE ignored the program sees
# its writes fail instead of being killed. Windows has no errno of its own
# for a pipe whose reader has left (Wine's msvcrt answers EINVAL).
status=$(
  trap '' PIPE
  "${runner[@]}" --fires=2000 2>"${work}/err" </dev/null | head -c 1 >/dev/null
  echo "${PIPESTATUS[0]}"
)
if [[ ${platform} == windows ]]; then pipe_reason=""; else pipe_reason="Broken pipe"; fi
lost_output "a pipe whose reader has left" "${pipe_reason}"

if [[ ${platform} == linux ]]; then
  # Without /proc the report cannot be made: the two lines come all the
  # same, and the alert says why.
  case_name="/proc hidden"
  if ((sanitized)); then
    skip "the sanitizers read their options and look for leaks in /proc"
  elif unshare --mount true 2>/dev/null; then
    status=$(
      unshare --mount bash -c 'mount -t tmpfs none /proc && exec "$@"' - \
        "${runner[@]}" >"${work}/out" 2>"${work}/err" </dev/null
      echo $?
    )
    expect 0 1
    [[ $(grep -c . "${work}/out") == 2 ]] || fail "regions listed without the maps"
    # qemu-user makes the guest's maps from the host's, and gives empty
    # text where it cannot read them.
    stops_short='tarquellon: alert: The free address-space report stops short at 0x[0-9A-F]{8,}: (cannot open /proc/self/maps: No such file or directory|/proc/self/maps lists no mapping)'
    grep -qxE "${stops_short}" "${work}/err" || fail "standard error was: $(cat "${work}/err")"
    # Both streams in one: the report's two lines, then the alert, once,
    # and the lowest address left unread, from above page 0.
    unread_lowest='tarquellon: alert: The lowest address to map \(vm.mmap_min_addr\) is left unread: cannot read /proc/sys/vm/mmap_min_addr: No such file or directory; the report starts at 0x[0-9A-F]{8,}, above page 0'
    unshare --mount bash -c 'mount -t tmpfs none /proc && exec "$@"' - \
      "${runner[@]}" >"${work}/both" 2>&1 </dev/null
    mapfile -t both <"${work}/both"
    [[ ${#both[@]} == 4 && ${both[0]} == "${report_opening}" &&
      ${both[1]} == "${report_closing}" && ${both[2]} =~ ^${stops_short}$ &&
      ${both[3]} =~ ^${unread_lowest}$ ]] ||
      fail "both streams were:"$'\n'"$(cat "${work}/both")"
    end_case
  else
    skip "a mount namespace is not permitted here (it needs root)"
  fi

  # Each report opens its files and closes them again: under a limit of 16
  # descriptors, a report that left one open would run out within a dozen
  # firings.
  case_name="a low descriptor limit, many firings"
  status=$(
    ulimit -n 16
    "${runner[@]}" --fires=200 >"${work}/out" 2>"${work}/err" </dev/null
    echo $?
  )
  expect 0 200
  [[ ! -s ${work}/err ]] || fail "standard error was: $(head -3 "${work}/err")"
  end_case
fi

# The lone argument is distinguished from the program's name without /proc: in
# each situation, each command line gives the same status, reports and
# first line. The program's own path, given as its one argument, is an
# argument all the same.
# in_situation SITUATION ARGS...: runs the program so, into out and err.
in_situation() {
  local situation=$1
  shift
  case ${situation} in
    plain) "${runner[@]}" "$@" ;;
    "through the loader") "${loader}" "${program}" "$@" ;;
    "/proc hidden")
      unshare --mount bash -c 'mount -t tmpfs none /proc && exec "$@"' - "${program}" "$@" ;;
    "cmdline unreadable")
      unshare --mount bash -c 'mount --bind /dev/null /proc/$$/cmdline && exec "$@"' - "${program}" "$@" ;;
  esac >"${work}/out" 2>"${work}/err" </dev/null
  status=$?
  as_text "${work}/out" "${work}/err"
}

situations=(plain)
if [[ ${platform} == linux && ${#runner[@]} == 1 ]]; then
  loader=$(readelf -l "${program}" 2>/dev/null | sed -n 's/.*Requesting program interpreter: \(.*\)]/\1/p')
  [[ -n ${loader} && -x ${loader} ]] && situations+=("through the loader")
  if ((sanitized == 0)) && unshare --mount true 2>/dev/null; then
    situations+=("/proc hidden" "cmdline unreadable")
  fi
fi
version_line=$(sed -n 's/^project(tarquellon VERSION \([0-9.]*\)$/\1/p' "$(dirname "$0")/../CMakeLists.txt")
for situation in "${situations[@]}"; do
  # ARGS | STATUS | REPORTS | first line of standard output, or of error
  while IFS='|' read -r args want_status want_reports first; do
    case_name="${situation}: '${args}'"
    # shellcheck disable=SC2086
    in_situation "${situation}" ${args}
    if [[ ${status} != "${want_status}" ]]; then
      fail "status ${status}, not ${want_status}: $(head -2 "${work}/err")"
    elif [[ ${want_reports} != - ]]; then
      check_reports "${want_reports}"
    fi
    if [[ -n ${first} ]]; then
      got=$(head -1 "${work}/out")
      [[ ${want_reports} == - && ${want_status} == 2 ]] && got=$(head -1 "${work}/err")
      [[ ${got} == "${first}" ]] || fail "first line '${got}', not '${first}'"
    fi
    end_case
  done <<TABLE
|0|1|${report_opening}
--fires=0|0|0|
--bogus|2|-|tarquellon: unknown option '--bogus'
--|0|1|${report_opening}
--alloc-error|3|1|${report_opening}
-h|0|-|Usage: tarquellon [OPTION]...
${program}|2|-|tarquellon: unexpected argument '${program}'
--version|0|-|tarquellon ${version_line}
TABLE
done

finish
