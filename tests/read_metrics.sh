#!/usr/bin/env bash
# read_metrics.sh: tarquellon-read --metrics: the file checked by promtool
# (Debian's prometheus, where it is installed), its values against the
# JSON's, a run's labels escaped, the file replaced only over metrics, and
# a pipe's metrics written again as its reports come, a series for each
# writer with --writer; the guide's rules checked by promtool too.
# Usage: read_metrics.sh --platform=linux|windows READER [RUNNER...]
set -u
rules=$(cd "$(dirname "$0")/../docs" && pwd)/prometheus-rules.yml
soak=$(cd "$(dirname "$0")/../docs" && pwd)/soak.log
source "$(dirname "$0")/test_harness.sh"
reader_arguments 1 "$@"
cd "${work}" || exit 1
cp "${soak}" soak.log

# check_metrics FILE: promtool's check of FILE, where promtool is here.
check_metrics() {
  if ! command -v promtool >/dev/null; then
    skip "promtool is not installed (Debian: prometheus)"
    return
  fi
  promtool check metrics <"$1" >lint 2>&1 || fail "promtool: $(cat lint)"
}

# sample FILE SERIES: the value of SERIES (its name and labels) in FILE.
sample() {
  grep -F "$2 " "$1" | sed 's/.* //'
}

case_name="the figures of a series, checked by promtool"
read_log --forecast=16M --fail-below=50M --fail-trend=100M/h \
  --metrics=soak.prom --format=json soak.log
[[ ${status} == 1 ]] || fail "status ${status}, not 1: $(cat err)"
check_metrics soak.prom
file='{file="soak.log"}'
last=$(grep '"mappable"' out | tail -1 | sed 's/.*"mappable":\([0-9]*\).*/\1/')
[[ -n ${last} && $(sample soak.prom "tarquellon_room_left_to_map_bytes${file}") == "${last}" ]] ||
  fail "the room left to map is not the JSON's ${last}:"$'\n'"$(cat soak.prom)"
[[ $(sample soak.prom "tarquellon_reports_total${file}") == 60 ]] ||
  fail "reports: $(grep reports_total soak.prom)"
[[ $(sample soak.prom "tarquellon_gate_verdict{file=\"soak.log\",gate=\"fail_below\"}") == 1 &&
  $(sample soak.prom "tarquellon_gate_verdict{file=\"soak.log\",gate=\"fail_trend\"}") == 1 ]] ||
  fail "the gates: $(grep gate_verdict soak.prom)"
# -308.0 MiB/h, in bytes a second.
grep -qE '^tarquellon_room_trend_bytes_per_second\{file="soak.log"\} -897[0-9][0-9]\.' soak.prom ||
  fail "the trend: $(grep trend soak.prom)"
# Every HELP line names a metric the guide lists with the same text.
guide=$(dirname "${rules}")/reading-logs.md
while read -r _ _ name help; do
  grep -qF "| \`${name}\` | ${help} |" "${guide}" ||
    fail "the guide does not list ${name} with its HELP: ${help}"
done < <(grep '^# HELP ' soak.prom)
# No gate asked for: no verdict.
read_log --metrics=soak.prom soak.log
[[ ${status} == 0 ]] && ! grep -q gate_verdict soak.prom || fail "status ${status}: $(grep gate soak.prom)"
end_case

case_name="a series for each run, its file's name escaped"
cp soak.log one.log
cp soak.log two.log
if [[ ${platform} == linux ]]; then
  odd='say "hi"\back.log'
  cp soak.log "${odd}"
else
  odd=two.log
fi
read_log --runs --fail-trend=1M/report --metrics=runs.prom one.log "${odd}" two.log one.log
check_metrics runs.prom
[[ $(grep -c '^tarquellon_reports_total{' runs.prom) == 3 ||
  ${platform} != linux ]] || fail "not a series a file:"$'\n'"$(cat runs.prom)"
if [[ ${platform} == linux ]]; then
  [[ $(sample runs.prom 'tarquellon_reports_total{file="say \"hi\"\\back.log"}') == 60 ]] ||
    fail "the escaped label:"$'\n'"$(grep reports_total runs.prom)"
fi
read_log --baseline=one.log --baseline=two.log --metrics=runs.prom soak.log
[[ ${status} == 0 && $(grep -c '^tarquellon_reports_total{' runs.prom) == 1 ]] &&
  grep -q '^tarquellon_reports_total{file="soak.log"} 60$' runs.prom ||
  fail "with a baseline, the candidate's runs alone: status ${status}:"$'\n'"$(cat runs.prom)"
end_case

case_name="a series for each writer, its own figures and verdicts"
# Two writers in one log, their reports in turn: 111 loses 5 MiB a minute
# from 2000 MiB, 222 stays at 1000 MiB.
# writer_report PID STAMP SIZE
writer_report() {
  printf '%s pid=%s Checking for free address space...\n%s pid=%s   %d.000Mb available from 0x10000000 to 0x%08X\n%s pid=%s End of address space check\n' \
    "$2" "$1" "$2" "$1" "$3" $((0x10000000 + $3 * 1048576)) "$2" "$1"
}
for i in $(seq 0 29); do
  writer_report 111 "$(printf '2026-12-18 10:%02d:00 +0000' "${i}")" $((2000 - 5 * i))
  writer_report 222 "$(printf '2026-12-18 10:%02d:30 +0000' "${i}")" 1000
done >writers.log
read_log --fail-below=1500M --fail-trend=100M/h --forecast=16M --writer='pid=([0-9]+)' \
  --metrics=writers.prom writers.log
[[ ${status} == 1 ]] || fail "status ${status}, not 1: $(cat err)"
check_metrics writers.prom
losing='{file="writers.log",writer="111"}'
flat='{file="writers.log",writer="222"}'
for want in "tarquellon_reports_total${losing} 30" "tarquellon_reports_total${flat} 30" \
  "tarquellon_room_left_to_map_bytes${losing} $((1855 * 1048576))" \
  "tarquellon_room_left_to_map_bytes${flat} $((1000 * 1048576))" \
  "tarquellon_latest_report_timestamp_seconds${losing} 1797589740.0" \
  "tarquellon_latest_report_timestamp_seconds${flat} 1797589770.0" \
  "tarquellon_room_trend_bytes_per_second${flat} 0.0" \
  'tarquellon_gate_verdict{file="writers.log",writer="111",gate="fail_below"} 0' \
  'tarquellon_gate_verdict{file="writers.log",writer="111",gate="fail_trend"} 1' \
  'tarquellon_gate_verdict{file="writers.log",writer="222",gate="fail_below"} 1' \
  'tarquellon_gate_verdict{file="writers.log",writer="222",gate="fail_trend"} 0'; do
  grep -qxF "${want}" writers.prom || fail "not ${want}:"$'\n'"$(cat writers.prom)"
done
# -300 MiB an hour, in bytes a second.
grep -qE '^tarquellon_room_trend_bytes_per_second\{file="writers.log",writer="111"\} -87381\.3' writers.prom ||
  fail "writer 111's trend: $(grep trend writers.prom)"
# Two series and none of the whole read: each sample a writer's.
[[ $(grep -c '^tarquellon_reports_total{' writers.prom) == 2 && -z $(grep '^tarquellon_[a-z_]*{file="writers.log"}' writers.prom) ]] ||
  fail "not two writers' series:"$'\n'"$(cat writers.prom)"
# The gates the metrics give are those standard error gives.
grep -qF 'writer 111: room left to map lost faster than 100M/h' err &&
  grep -qF 'report 1 (writers.log:4) has a largest free region of 1000.000 MiB, below 1500.000 MiB' err &&
  [[ $(grep -c . err) == 2 ]] || fail "standard error: $(cat err)"
# Without --writer, one series as before, without a writer.
read_log --fail-trend=100M/h --metrics=writers.prom writers.log
check_metrics writers.prom
[[ $(grep -c '^tarquellon_reports_total{' writers.prom) == 1 ]] &&
  grep -qxF 'tarquellon_reports_total{file="writers.log"} 60' writers.prom &&
  ! grep -q 'writer=' writers.prom || fail "as one series:"$'\n'"$(cat writers.prom)"
end_case

case_name="written only over metrics, and only where a report was read"
cp soak.log kept.log
read_log --metrics=kept.log soak.log
[[ ${status} == 2 ]] && cmp -s kept.log soak.log &&
  grep -q 'kept.log exists and is not a metrics file: name another' err ||
  fail "written over a log: status ${status}: $(cat err)"
read_log --metrics=soak.log soak.log
[[ ${status} == 2 ]] && grep -q 'would write over the input' err && cmp -s soak.log "${soak}" ||
  fail "over its input: status ${status}: $(cat err)"
printf 'no report here\n' >none.log
read_log --metrics=none.prom none.log
[[ ${status} == 2 && ! -e none.prom ]] || fail "metrics of nothing: status ${status}"
read_log --metrics=- soak.log
[[ ${status} == 2 ]] || fail "--metrics=-: status ${status}"
[[ -z $(ls | grep '\.tmp-') ]] || fail "left behind: $(ls | grep '\.tmp-')"
end_case

case_name="a pipe's metrics written again as its reports come"
if [[ ${platform} == linux ]]; then
  # wait_sample SERIES VALUE: until live.prom holds SERIES at VALUE, for a
  # minute at most.
  wait_sample() {
    local tries
    for ((tries = 0; tries < 600; tries++)); do
      [[ -e live.prom && $(sample live.prom "$1") == "$2" ]] && return 0
      sleep 0.1
    done
    return 1
  }
  mkfifo live.fifo
  "${runner[@]}" "${reader}" --metrics=live.prom <live.fifo >live.out 2>live.err &
  live=$!
  exec 3>live.fifo
  sed -n 1,5p soak.log >&3
  wait_sample 'tarquellon_reports_total{file="-"}' 1 ||
    fail "no metrics after the first report: $(cat live.err)"
  [[ $(sample live.prom 'tarquellon_room_left_to_map_bytes{file="-"}') == 1308622848 ]] ||
    fail "the first report's room: $(cat live.prom)"
  check_metrics live.prom
  sed -n 6,11p soak.log >&3
  wait_sample 'tarquellon_reports_total{file="-"}' 2 ||
    fail "not written again after the second: $(cat live.prom)"
  [[ $(sample live.prom 'tarquellon_room_left_to_map_bytes{file="-"}') == 968884224 ]] ||
    fail "the second report's room: $(cat live.prom)"
  exec 3>&-
  wait "${live}"
  [[ $? == 0 ]] || fail "status: $(cat live.err)"
  # Each writer's series, written again as its own reports come.
  rm -f live.prom
  "${runner[@]}" "${reader}" --writer='pid=([0-9]+)' --metrics=live.prom <live.fifo >live.out 2>live.err &
  live=$!
  exec 3>live.fifo
  sed -n 1,6p writers.log >&3
  wait_sample 'tarquellon_reports_total{file="-",writer="222"}' 1 ||
    fail "no writer's metrics after the first reports: $(cat live.err)"
  check_metrics live.prom
  sed -n 7,9p writers.log >&3
  wait_sample 'tarquellon_reports_total{file="-",writer="111"}' 2 ||
    fail "not written again after writer 111's second: $(cat live.prom)"
  [[ $(sample live.prom 'tarquellon_room_left_to_map_bytes{file="-",writer="111"}') == $((1995 * 1048576)) &&
    $(sample live.prom 'tarquellon_reports_total{file="-",writer="222"}') == 1 ]] ||
    fail "the writers' figures so far: $(cat live.prom)"
  exec 3>&-
  wait "${live}"
  [[ $? == 0 ]] || fail "status, writers: $(cat live.err)"
else
  skip "a pipe read under Wine"
fi
end_case

case_name="the guide's rules"
if command -v promtool >/dev/null; then
  promtool check rules "${rules}" >lint 2>&1 || fail "$(cat lint)"
else
  skip "promtool is not installed (Debian: prometheus)"
fi
end_case

finish
