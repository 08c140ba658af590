#!/usr/bin/env bash
# limit_files_hidden.sh: the program where the files that give its limits'
# figures are hidden (an empty file bound over each in a mount namespace of
# its own): each limit left unweighed is reported in one alert line that names
# its file, and the report is whole, with status 0.
# Usage: limit_files_hidden.sh PROGRAM
set -u
source "$(dirname "$0")/report_lines.sh"
program=$1
source "$(dirname "$0")/test_harness.sh"

if ! unshare -rm true 2>/dev/null; then
  skip "a user and mount namespace is not permitted here"
  finish
fi

# hidden DATA-LIMIT PATH...: the program run once with /dev/null bound over
# each PATH ("self/" standing for the program's own process, which is the
# shell's until it execs), under ulimit -d DATA-LIMIT (a limit makes the
# data in use asked).
hidden() {
  local data_limit=$1
  shift
  DATA_LIMIT=${data_limit} unshare -rm bash -c '
    for path in "$@"; do
      [[ ${path} == --  ]] && break
      mount --bind /dev/null "${path/self/$$}" || exit 99
    done
    shift $(( $# - 1 ))
    ulimit -d "${DATA_LIMIT}"
    exec "$1"' - "$@" -- "${program}" >"${work}/out" 2>"${work}/err" </dev/null
  status=$?
}

unweighed='tarquellon: alert: The %s limit (%s) is left unweighed: %s'
expect_alerts() {
  ((status == 0)) || fail "status ${status}: $(cat "${work}/err")"
  problem=$(reports_problem "${work}/out" 1)
  [[ -z ${problem} ]] || fail "${problem}"
  diff <(printf '%s\n' "$@") "${work}/err" >/dev/null ||
    fail "the alerts were:"$'\n'"$(cat "${work}/err")"$'\n'"not:"$'\n'"$(printf '%s\n' "$@")"
}

case_name="the process's status hidden"
hidden 100000000 /proc/self/status
expect_alerts "$(printf "${unweighed}" data RLIMIT_DATA \
  '/proc/self/status has no VmData line in kB')"
end_case

case_name="the system's limits hidden"
hidden unlimited /proc/sys/vm/max_map_count /proc/sys/vm/overcommit_memory
expect_alerts \
  "$(printf "${unweighed}" commit CommitLimit \
    '/proc/sys/vm/overcommit_memory holds no number')" \
  "$(printf "${unweighed}" mappings vm.max_map_count \
    '/proc/sys/vm/max_map_count holds no number')"
end_case
finish
