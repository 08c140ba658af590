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
