#!/usr/bin/env bash
# read_containers.sh: tarquellon-read on the module's reports as a
# container's log driver, the journal and a CRI runtime keep them, plain and
# gzip'd: the same reports, each with its line's time, as the plain log
# stamped with those times; damaged JSON named at its line; and
# --time=arrival on a pipe from the program.
# Usage: read_containers.sh --platform=linux|windows READER PROGRAM [RUNNER...]
set -u
source "$(dirname "$0")/test_harness.sh"
reader_arguments 2 "$@"
cd "${work}" || exit 1

# The CSV's rows without the file and the label, which differ by form.
rows() {
  cut -d, -f1,3,5- "$1"
}

"${runner[@]}" "${program}" --fires=3 2>/dev/null </dev/null | tr -d '\r' >module.log
lines=$(wc -l <module.log)
# Line i's time: a second apart from 2026-12-18T10:00:00Z, and i+7
# microseconds, as each form writes it (Docker and CRI trim the
# nanoseconds' trailing zeros).
base=1797588000
awk '{ printf "2026-12-18T10:%02d:%02d.%06dZ %s\n", int(NR / 60), NR % 60, NR + 7, $0 }' \
  module.log >stamped.log
awk '{ printf "{\"log\":\"%s\\n\",\"stream\":\"stdout\",\"time\":\"2026-12-18T10:%02d:%02d.%06dZ\"}\n", $0, int(NR / 60), NR % 60, NR + 7 }' \
  module.log >docker.log
# The label's own time is not the line's.
awk '{ printf "{\"log\":\"1999-01-01T00:00:00Z %s\\n\",\"stream\":\"stdout\",\"time\":\"2026-12-18T10:%02d:%02d.%06dZ\"}\n", $0, int(NR / 60), NR % 60, NR + 7 }' \
  module.log >docker-labelled.log
# journalctl -o json, the first region line's MESSAGE as its bytes, as the
# journal writes text that is not UTF-8.
awk -v base="${base}" 'BEGIN { for (c = 1; c < 128; c++) code[sprintf("%c", c)] = c }
{
  message = "\"" $0 "\""
  if (NR == 2) {
    message = "["
    for (i = 1; i <= length($0); i++) message = message (i > 1 ? "," : "") code[substr($0, i, 1)]
    message = message "]"
  }
  printf "{\"__CURSOR\":\"s=1;i=%x\",\"__REALTIME_TIMESTAMP\":\"%d%06d\",\"_PID\":\"42\",\"MESSAGE\":%s}\n", NR, base + NR, NR + 7, message
}' module.log >journal.log
# CRI, each region line in two: P, then F.
awk '{
  t = sprintf("2026-12-18T10:%02d:%02d.%06dZ", int(NR / 60), NR % 60, NR + 7)
  if ($0 ~ /available from/) {
    cut = index($0, "from")
    printf "%s stdout P %s\n%s stdout F %s\n", t, substr($0, 1, cut - 1), t, substr($0, cut)
  } else {
    printf "%s stdout F %s\n", t, $0
  }
}' module.log >cri.log
for form in docker journal cri; do gzip -c "${form}.log" >"${form}.log.gz"; done

case_name="the stamped plain log"
read_log --format=csv stamped.log
cp out expected.csv
[[ ${status} == 0 && $(grep -c ',whole,.*,2026-12-18T10:' out) == 3 ]] ||
  fail "status ${status}: $(cat out err)"
end_case

for form in docker.log docker.log.gz docker-labelled.log journal.log journal.log.gz cri.log cri.log.gz; do
  case_name="${form}, read as the stamped log"
  read_log --format=csv "${form}"
  [[ ${status} == 0 && ! -s err ]] || fail "status ${status}: $(cat err)"
  if [[ ${form} == cri* ]]; then
    # Each region line is two of the file's lines: the numbers after it
    # count them.
    cut -d, -f1,5- out >got
    cut -d, -f1,5- expected.csv >want
  else
    rows out >got
    rows expected.csv >want
  fi
  cmp -s got want || fail "not as the stamped log reads: $(diff want got | head -6)"
  end_case
done

# Two writers in one log, as the log names them (the journal's _PID, a
# container's stream): one loses 300 MiB an hour, the other is flat, their
# reports in turn. Each is a series judged on its own: the first fails
# --fail-trend, where as one series the two could not be told apart.
# journal_report PID SECONDS MIB, cri_report STREAM SECONDS MIB: one report.
journal_report() {
  local end line
  end=$((0x10000000 + $3 * 1048576))
  for line in 'Checking for free address space...' \
    "$(printf '  %d.000Mb available from 0x10000000 to 0x%X' "$3" "${end}")" \
    'End of address space check'; do
    printf '{"__REALTIME_TIMESTAMP":"%d000000","_PID":"%s","MESSAGE":"%s"}\n' \
      $((base + $2)) "$1" "${line}"
  done
}
cri_report() {
  local end line
  end=$((0x10000000 + $3 * 1048576))
  for line in 'Checking for free address space...' \
    "$(printf '  %d.000Mb available from 0x10000000 to 0x%X' "$3" "${end}")" \
    'End of address space check'; do
    printf '2026-12-18T10:%02d:%02dZ %s F %s\n' $(($2 / 60)) $(($2 % 60)) "$1" "${line}"
  done
}
for minute in $(seq 0 12); do
  journal_report 111 $((minute * 60)) $((2000 - 5 * minute))
  journal_report 222 $((minute * 60 + 30)) 1000
done >writers-journal.log
for minute in $(seq 0 12); do
  cri_report stdout $((minute * 60)) $((2000 - 5 * minute))
  cri_report stderr $((minute * 60 + 30)) 1000
done >writers-cri.log
for form in journal:pid cri:stdout; do
  log="writers-${form%%:*}.log"
  first=${form#*:}
  [[ ${first} == pid ]] && first="pid 111"
  case_name="${log}: each writer the log names a series of its own"
  read_log --fail-trend=100M/h "${log}"
  [[ ${status} == 1 ]] &&
    grep -q "^tarquellon-read: writer ${first}: room left to map lost faster than 100M/h: " err ||
    fail "status ${status}: $(cat err)"
  # With --writer, its pattern names the writers in their place: here none,
  # one series, which cannot tell.
  read_log --fail-trend=100M/h --writer='app=([0-9]+)' "${log}"
  [[ ${status} == 2 ]] || fail "--writer: status ${status}: $(cat err)"
  end_case
done

# Damaged logs of several writers: every line accounted for, a report cut
# short by another writer's lines never whole, whoever wrote what cut it.
# jline PID SECONDS TEXT: a journal record ("" for no _PID); cline STREAM
# SECONDS TEXT: a CRI line; region MIB: a region line of MIB.
region() {
  printf '  %d.000Mb available from 0x10000000 to 0x%X' "$1" $((0x10000000 + $1 * 1048576))
}
jline() {
  printf '{"__REALTIME_TIMESTAMP":"%d000000",%s"MESSAGE":"%s"}\n' \
    $((base + $2)) "${1:+\"_PID\":\"$1\",}" "$3"
}
cline() {
  printf '2026-12-18T10:00:%02dZ %s F %s\n' "$2" "$1" "$3"
}
opening='Checking for free address space...'
closing='End of address space check'
alert='tarquellon: alert: The free address-space report stops short at 0x90000000: cannot read /proc/self/maps: Input/output error'
{
  jline 111 0 "${opening}"
  jline 111 1 "$(region 2000)"
  jline 222 2 "${opening}"
  jline 222 3 "$(region 1000)"
  jline 222 4 "${closing}"
  jline 111 5 "$(region 100)"
  jline 111 6 "${closing}"
} >cut-journal.log
{
  printf 'pid=111 %s\n' "${opening}" "$(region 2000)"
  printf 'pid=222 %s\n' "${opening}" "$(region 1000)" "${closing}"
  printf 'pid=111 %s\n' "$(region 100)" "${closing}"
} >cut-labels.log
{
  cline stdout 0 "${opening}"
  cline stdout 1 "$(region 2000)"
  cline stderr 2 "${opening}"
  cline stderr 3 "$(region 1000)"
  cline stderr 4 "${closing}"
} >cut-cri.log
{
  jline 111 0 "${opening}"
  jline 111 1 "$(region 2000)"
  jline 111 2 "${closing}"
  jline 222 3 "${opening}"
  jline 222 4 "$(region 1000)"
} >open-journal.log
{
  jline 111 0 "${opening}"
  jline '' 1 "$(region 2000)"
  jline 111 2 "${closing}"
  jline '' 3 "${opening}"
  jline '' 4 "$(region 1000)"
  jline '' 5 "${closing}"
  jline 111 6 "${opening}"
  jline 111 7 "$(region 1900)"
  jline 111 8 "${closing}"
} >nopid-journal.log
{
  cline stdout 0 "${opening}"
  cline stdout 1 "$(region 2000)"
  cline stderr 2 'app: retrying'
  cline stdout 3 "${closing}"
  cline stderr 4 "${alert}"
} >alert-cri.log
cut_err() {
  printf '%s\n' "tarquellon-read: report 1 ($1:1) cut off: no closing line before the next report, at line 3" \
    "$1:6: a region line with no opening line before it: a report whose opening line is lost" \
    "tarquellon-read: 2 reports not whole: $1:1 cut off, $1:6 damaged"
}
# Each case: its name, the log, the status, each report's line, regions and
# status, standard error, and the options.
damaged_writers() {
  case_name="damaged writers' logs: $1"
  read_log --format=csv "${@:6}" "$2"
  local rows
  rows=$(tail -n +2 out | cut -d, -f3,5,10 | paste -sd';' -)
  [[ ${status} == "$3" ]] || fail "status ${status}: $(cat err)"
  [[ ${rows} == "$4" ]] || fail "rows: ${rows}"
  [[ $(cat err) == "$5" ]] || fail "standard error: $(cat err)"
  end_case
}
damaged_writers "a journal's report of one _PID cut by another's" cut-journal.log 2 \
  '1,1,cut off;3,1,whole;6,1,damaged' "$(cut_err cut-journal.log)"
damaged_writers "a report of one --writer cut by another's" cut-labels.log 2 \
  '1,1,cut off;3,1,whole;6,1,damaged' "$(cut_err cut-labels.log)" --writer='pid=([0-9]+)'
damaged_writers "a container's stdout report cut by stderr's" cut-cri.log 2 \
  '1,1,cut off;3,1,whole' \
  "tarquellon-read: report 1 (cut-cri.log:1) cut off: no closing line before the next report, at line 3
tarquellon-read: 1 report not whole: cut-cri.log:1 cut off"
damaged_writers "one _PID's report left open at the end, after another's" open-journal.log 2 \
  '1,1,whole;4,1,cut off' \
  "tarquellon-read: report 2 (open-journal.log:4) cut off: the input ends before its closing line
tarquellon-read: 1 report not whole: open-journal.log:4 cut off"
# A record without _PID is its report's, whoever opened it; a report whose
# opening has none is the series of no writer.
damaged_writers "journal records without _PID among ones with it" nopid-journal.log 2 \
  '1,1,whole;4,1,whole;7,1,whole' \
  "tarquellon-read: writer pid 111: --fail-trend=100M/h: too few reports to judge the trend by: Trend of the room left to map: no clear trend over all 2 reports across 6 s (-58.59 GiB/h, 95% interval open: too few reports)
tarquellon-read: no writer: --fail-trend=100M/h: too few reports to judge the trend by: Trend of the room left to map: too few reports to tell (1)" \
  --fail-trend=100M/h
# The host writes its alert on standard error, after the report on
# standard output: it is the report's.
damaged_writers "stderr's line inside stdout's report, and the host's alert after it" alert-cri.log 2 \
  '1,1,stops short' \
  "tarquellon-read: report 1 (alert-cri.log:1) stops short: The free address-space report stops short at 0x90000000: cannot read /proc/self/maps: Input/output error
tarquellon-read: 1 report not whole: alert-cri.log:1 stops short"

case_name="damaged JSON, named at its line, with one thread or many"
# Doubled until the log is many blocks; a record cut short in a report.
cp docker.log big.log
while (($(wc -c <big.log) <= 3000000)); do
  cat big.log big.log >big.log.2 && mv big.log.2 big.log
done
damaged=$((lines * 40 + 3))
sed -i "${damaged}s/\"}\$//" big.log
read_log --threads=1 --format=csv big.log
cp out one.out
cp err one.err
[[ ${status} == 2 ]] || fail "status ${status}"
grep -qE "^tarquellon-read: big.log:${damaged}: damaged JSON, at byte [0-9]+: .*: a Docker log record not read\$|^big.log:${damaged}: damaged JSON, at byte [0-9]+: .*: a Docker log record not read\$" one.err ||
  fail "not named: $(head -3 one.err)"
[[ $(grep -c ',damaged,' one.out) == 1 ]] || fail "$(grep -v ',whole,' one.out | head -3)"
if [[ ${runner[*]:-} == *qemu-run* ]]; then
  skip "qemu-user 7.2 here hangs when a program starts a thread"
else
  for threads in 3 8; do
    read_log --threads="${threads}" --format=csv big.log
    cmp -s out one.out && cmp -s err one.err ||
      fail "${threads} threads: not as one thread reads it"
  done
fi
end_case

case_name="--time=arrival refuses a file"
read_log --time=arrival module.log
[[ ${status} == 2 ]] && grep -qF 'module.log is a file, all there at once' err ||
  fail "status ${status}: $(cat err)"
read_from module.log --time=arrival
[[ ${status} == 2 ]] && grep -qF 'stdin is a file' err ||
  fail "standard input from a file: status ${status}: $(cat err)"
end_case

# Three reports through a pipe, each written once the last one's row is
# out (see start_paced): each timed by when it came, between the test's
# clock before it wrote the report and after it read the row.
case_name="--time=arrival on a pipe"
start_paced arrival --time=arrival --format=csv
for report in 1 2 3; do
  before=${EPOCHREALTIME/[.,]/}
  write_report
  if ! await_line ',[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}\.[0-9]{3}Z$' arrival; then
    fail "no row ${report}: $(cat arrival.rows arrival.err)"
    break
  fi
  after=${EPOCHREALTIME/[.,]/}
  time=${awaited##*,}
  ms=$(date -u -d "${time}" +%s%3N)
  ((ms >= before / 1000 && ms <= after / 1000)) ||
    fail "report ${report} timed ${time}, not between $((before / 1000)) and $((after / 1000)) ms"
done
end_paced arrival
[[ ${status} == 0 && $(wc -l <arrival.rows) == 4 ]] ||
  fail "status ${status}: $(cat arrival.rows arrival.err)"
end_case

finish
