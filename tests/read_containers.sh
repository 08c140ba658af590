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
