# test_harness.sh: the cases and the tally that the test scripts share, and
# how the reader's scripts run it.
# Sourced. A script names each case in case_name (or none, to be one case),
# says what is wrong with fail, ends each case with end_case and the script
# with finish, which prints "N passed, M failed" and exits 1 if any failed.
# Its files go in work: a folder removed at exit, unless the script named
# one of its own before sourcing this.
if [[ -z ${work:-} ]]; then
  work=$(mktemp -d)
  trap 'rm -rf "${work}"' EXIT
fi
passed=0
failed=0
case_failed=0
case_name=${case_name:-}

fail() {
  echo "FAIL: ${case_name:+${case_name}: }$*"
  case_failed=1
}

skip() {
  echo "skipped: ${case_name:+${case_name}: }$*"
}

end_case() {
  if ((case_failed)); then ((failed += 1)); else ((passed += 1)); fi
  case_failed=0
}

finish() {
  if ((case_failed || passed + failed == 0)); then end_case; fi
  echo "${passed} passed, ${failed} failed"
  if ((failed > 0)); then exit 1; fi
  exit 0
}

# The reader's scripts (read_*.sh) share what follows.

# reader_arguments FILES ARGS...: a reader script's arguments, as
# --platform=linux|windows READER [PROGRAM] [RUNNER...], with PROGRAM (the
# module's program) given when FILES is 2. Sets platform, reader, program
# and runner (what runs them: Wine's, or an emulator, if anything), the
# files named from the root, as the scripts run in ${work}.
reader_arguments() {
  local files=$1
  shift
  platform=${1#--platform=}
  reader=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
  if ((files == 2)); then program=$(cd "$(dirname "$3")" && pwd)/$(basename "$3"); fi
  shift $((files + 1))
  runner=("$@")
}

# read_from INPUT ARGS...: tarquellon-read's output, errors and status, with
# INPUT as its standard input, in out, err and ${status}, Windows' line ends
# taken off. Files are named relative to ${work}, as Wine can open them.
read_from() {
  local input=$1
  shift
  "${runner[@]}" "${reader}" "$@" >out 2>err <"${input}"
  status=$?
  if [[ ${platform} == windows ]]; then sed -i 's/\r$//' out err; fi
}

# read_log ARGS...: read_from with nothing on standard input.
read_log() {
  read_from /dev/null "$@"
}

# The reader on a pipe the test writes, paced by what it reads: a case
# writes a report, then waits for its row on the reader's output (30 s at
# most, however busy the machine) before it writes the next, so a row seen
# is a row shown while the pipe stays open, before the next report.
# start_paced NAME ARGS...: the reader with ARGS on NAME.in, written on fd 3,
# its output on NAME.out, read on fd 4, its errors in NAME.err.
start_paced() {
  local name=$1
  shift
  rm -f "${name}.in" "${name}.out" "${name}.rows"
  mkfifo "${name}.in" "${name}.out"
  "${runner[@]}" "${reader}" "$@" <"${name}.in" >"${name}.out" 2>"${name}.err" &
  paced=$!
  exec 3>"${name}.in" 4<"${name}.out"
}
# write_report: one of the module's reports (PROGRAM) into the pipe (the
# reader's output not open in it, nor in anything it may leave running).
write_report() {
  "${runner[@]}" "${program}" --fires=1 >&3 4<&- 2>/dev/null </dev/null
}
# await_line PATTERN NAME: the reader's lines, kept in NAME.rows, up to one
# that matches the extended regular expression PATTERN (in ${awaited});
# false where the reader ends or falls silent for 30 s before it.
await_line() {
  while IFS= read -r -t 30 -u 4 awaited; do
    awaited=${awaited%$'\r'}
    printf '%s\n' "${awaited}" >>"$2.rows"
    [[ ${awaited} =~ $1 ]] && return 0
  done
  return 1
}
# end_paced NAME: the pipe closed, the rest of the output read; the
# reader's status in ${status}.
end_paced() {
  exec 3>&-
  tr -d '\r' <&4 >>"$1.rows"
  exec 4<&-
  wait "${paced}"
  status=$?
}
