#!/usr/bin/env bash
# read_live.sh: a live read taken up inside a report, and stopped by a
# person (SIGINT, SIGTERM): every output written whole from the reports
# read, the status its gates give, nothing left in the folder; a second
# signal ends it at once.
# Usage: read_live.sh --platform=linux|windows READER PROGRAM [RUNNER...]
set -u
schema=$(cd "$(dirname "$0")/../reader/runs" && pwd)/junit.xsd
source "$(dirname "$0")/test_harness.sh"
reader_arguments 2 "$@"
cd "${work}" || exit 1

"${runner[@]}" "${program}" --fires=3 >fixture.log 2>/dev/null </dev/null

# A pipe taken up inside a report (tail -f shows a log's last lines): the
# end of the report before is named and left out; from a file, the same
# lines are a report whose opening line is lost.
case_name="the reading began inside a report"
{
  tail -n 2 fixture.log
  cat fixture.log
} >joined.log
for threads in 1 4; do
  cat joined.log | "${runner[@]}" "${reader}" --threads="${threads}" >out 2>err
  status=$?
  sed -i 's/\r$//' out err
  [[ ${status} == 0 && $(grep -cE '^ +[0-9]+ .* whole' out) == 3 && $(wc -l <err) == 1 ]] &&
    grep -qx 'stdin:1: the reading began inside a report: its end, to its closing line, is left out' err ||
    fail "threads ${threads}: status ${status}: $(cat out err)"
done
read_log joined.log
[[ ${status} == 2 ]] && grep -q '^joined.log:1: a region line with no opening line before it' err ||
  fail "from a file: status ${status}: $(cat err)"
# Past the first report, a lost opening line is damage, from a pipe too.
{
  cat fixture.log
  tail -n 2 fixture.log
} | "${runner[@]}" "${reader}" >out 2>err
status=$?
[[ ${status} == 2 ]] && ! grep -q 'began inside' err || fail "later: status ${status}: $(cat err)"
end_case

if [[ ${platform} != linux ]]; then
  skip "a console's Ctrl-C cannot be sent to a Windows build here"
  finish
fi

# start_live ARGS...: the reader on a pipe this shell holds open (fd 7),
# in the folder live/, its output in out and err; the log written into
# the pipe. Sets reading to its process.
start_live() {
  rm -rf live && mkdir live && cd live || exit 1
  mkfifo in.fifo
  exec 7<>in.fifo
  "${runner[@]}" "${reader}" "$@" - <in.fifo >out 2>err 7>&- &
  reading=$!
  cat ../fixture.log >&7
}

# wait_rows N: until the table shows N whole rows.
wait_rows() {
  for _ in $(seq 1 600); do
    (($(grep -cE '^ +[0-9]+ .* whole' out) >= $1)) && return
    sleep 0.1
  done
  fail "no $1 rows: $(cat out err)"
}

# wait_drained: until the reader has taken every byte written into the pipe.
wait_drained() {
  for _ in $(seq 1 600); do
    read -r -t 0 -u 7 || return
    sleep 0.1
  done
  fail "the pipe was not read"
}

# wait_ended: the reader waited for, in ${status}; one that has not ended
# after a minute is ended, and fails.
wait_ended() {
  for _ in $(seq 1 600); do
    kill -0 "${reading}" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "${reading}" 2>/dev/null; then
    fail "the reader did not end"
    kill -KILL "${reading}"
  fi
  wait "${reading}"
  status=$?
  exec 7>&-
}

# stop_live SIGNAL: the signal sent, the reader waited for.
stop_live() {
  kill "-$1" "${reading}"
  wait_ended
}

# left_over: any temporary left in the folder.
left_over() { find . -name '*.tmp-*'; }

for signal in INT TERM; do
  case_name="SIG${signal} after three reports: the table, the picture, the page, the summary, the metrics"
  start_live --svg=live.svg --html=live.html --summary=live.csv --metrics=live.prom
  wait_rows 3
  stop_live "${signal}"
  [[ ${status} == 0 ]] || fail "status ${status}: $(cat err)"
  grep -qx "tarquellon-read: stopped by SIG${signal}: the reading ended there, and what was read is written" err ||
    fail "the stop not named: $(cat err)"
  grep -q '^Lowest largest block: ' out || fail "no closing lines: $(cat out)"
  tail -n 1 live.svg | grep -q '</svg>' || fail "the picture: $(tail -c 200 live.svg)"
  grep -q '</html>' live.html || fail "the page is not whole"
  [[ $(wc -l <live.csv) -ge 2 ]] || fail "the summary: $(cat live.csv)"
  grep -qx 'tarquellon_reports_total{file="-"} 3' live.prom || fail "the metrics: $(cat live.prom)"
  [[ -z $(left_over) ]] || fail "left: $(left_over)"
  cd .. || exit 1
  end_case

  case_name="SIG${signal} after three reports: the runs and JUnit"
  start_live --runs --junit=live.xml --format=csv
  wait_drained
  stop_live "${signal}"
  [[ ${status} == 0 ]] || fail "status ${status}: $(cat err)"
  grep -q "stopped by SIG${signal}" err || fail "the stop not named: $(cat err)"
  [[ $(tail -n 1 out) == -,true,3,3,* ]] || fail "the run: $(cat out)"
  xmllint --noout --schema "${schema}" live.xml 2>xmllint.err ||
    fail "not valid: $(cat xmllint.err)"
  [[ $(xmllint --xpath 'count(//testcase[@name="stdin"])' live.xml) == 1 ]] ||
    fail "$(cat live.xml)"
  [[ -z $(left_over) ]] || fail "left: $(left_over)"
  cd .. || exit 1
  end_case
done

# A report being read when the stop comes is cut off, as at a log's end.
case_name="a report cut off by the stop"
start_live --svg=live.svg
printf 'Checking for free address space...\n  99.000Mb available from 0x10000000 to 0x16300000\n' >&7
wait_drained
stop_live INT
[[ ${status} == 2 ]] && grep -q 'cut off' err && grep -q '</svg>' live.svg ||
  fail "status ${status}: $(cat err)"
# Standard input has one name, in every message.
grep -q 'not whole: stdin:[0-9]* cut off' err || fail "not named stdin: $(cat err)"
cd .. || exit 1
end_case

# Two signals at once (held until the reader goes on): the first stops the
# reading, the second ends the process by its own signal, no file written
# and no temporary left.
case_name="a second signal ends it at once"
start_live --svg=live.svg --html=live.html --summary=live.csv --metrics=live.prom
wait_rows 3
# The metrics are written after the rows are shown.
for _ in $(seq 1 600); do
  grep -qx 'tarquellon_reports_total{file="-"} 3' live.prom 2>/dev/null && break
  sleep 0.1
done
kill -STOP "${reading}"
kill -INT "${reading}"
kill -TERM "${reading}"
kill -CONT "${reading}"
wait_ended
# Ended by the one or the other, as the system hands them on.
[[ ${status} == 130 || ${status} == 143 ]] || fail "status ${status}: $(cat err)"
# The metrics are written as the pipe is read, each time whole: the last
# before the stop is there.
[[ $(ls -A) == $'err\nin.fifo\nlive.prom\nout' ]] || fail "left: $(ls -A)"
grep -qx 'tarquellon_reports_total{file="-"} 3' live.prom || fail "the metrics: $(cat live.prom)"
cd .. || exit 1
end_case

finish
