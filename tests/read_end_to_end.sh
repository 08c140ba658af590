#!/usr/bin/env bash
# read_end_to_end.sh: runs tarquellon-read as a user would: on the module's
# own reports, on logs that are not whole, on files it cannot read, and for
# its picture.
# Usage: read_end_to_end.sh --platform=linux|windows READER PROGRAM [RUNNER...]
set -u
source "$(dirname "$0")/test_harness.sh"
reader_arguments 2 "$@"
cd "${work}" || exit 1

# expect STATUS ROWS: the status, and the rows of the table that are whole.
expect() {
  [[ ${status} == "$1" ]] || fail "status ${status}, not $1: $(cat err)"
  local rows
  rows=$(grep -cE '^ +[0-9]+ .* whole( |$)' out)
  [[ ${rows} == "$2" ]] || fail "${rows} whole rows, not $2:"$'\n'"$(cat out)"
}

# other_errors: err without the line that tells the year taken for times
# without one, as fixture.log's are.
other_errors() {
  grep -vE '^tarquellon-read: report [0-9]+ \(.*\): times without a year are taken to be in [0-9]+, by ' err
}

# expect_lost WHAT: the reader ended with status 2, saying that standard
# output was lost.
expect_lost() {
  [[ ${status} == 2 ]] && grep -q 'cannot write standard output' err ||
    fail "$1: status ${status}: $(cat err)"
}

case_name="the module's own reports"
"${runner[@]}" "${program}" --fires=3 >module.log 2>/dev/null </dev/null
read_log module.log
expect 0 3
[[ ! -s err ]] || fail "standard error: $(cat err)"
grep -q '^Lowest largest block: ' out || fail "no lowest block line"
end_case

case_name="standard input, and JSON Lines"
read_from module.log --format=json
[[ ${status} == 0 && $(grep -c '"status":"whole"' out) == 3 ]] ||
  fail "status ${status}: $(cat out err)"
# A pipe, unlike a terminal, is read without a word.
[[ ! -s err ]] || fail "said on a pipe: $(cat err)"
end_case

# A line of standard input is named stdin:LINE.
case_name="standard input named in messages"
printf '%s\n' 'Checking for free address space...' \
  '  99.000Mb available from 0x10000000 to 0x50000000' \
  'End of address space check' | "${runner[@]}" "${reader}" >out 2>err
sed -i 's/\r$//' err
grep -q '^stdin:2: size 99.000 MiB does not match' err || fail "$(cat err)"
end_case

# On a terminal with no FILE named, the reader says once what it reads.
if [[ ${platform} == linux ]] && command -v script >/dev/null; then
  case_name="a terminal on standard input"
  on_terminal=$(printf '%q ' "${runner[@]}" "${reader}")
  script -qec "${on_terminal}" /dev/null </dev/null >out 2>&1
  [[ $(grep -c 'reading reports from standard input, a terminal' out) == 1 ]] ||
    fail "$(cat out)"
  script -qec "${on_terminal} -" /dev/null </dev/null >out 2>&1
  ! grep -q 'a terminal' out || fail "said with - named: $(cat out)"
  end_case
fi

# A file is read in blocks on several threads: every form of output is the
# same, byte for byte, with one thread or many, and a log of many blocks.
case_name="one thread or many"
if [[ ${runner[*]:-} == *qemu-run* ]]; then
  skip "qemu-user 7.2 here hangs when a program starts a thread"
else
"${runner[@]}" "${program}" --fires=2000 >threads.log 2>/dev/null </dev/null
printf 'Checking for free address space...\n  17.000Mb available from 0x10000000 to 0x11000000\n' >>threads.log
# Doubled until it passes 4 MB, however few regions a report lists (one,
# under 32-bit Wine).
while (($(wc -c <threads.log) <= 4000000)); do
  cat threads.log threads.log >threads.log.2 && mv threads.log.2 threads.log
done
for form in "" --format=csv --format=json --changes; do
  read_log --threads=1 ${form:+"${form}"} threads.log
  cp out one.out
  cp err one.err
  one=${status}
  for threads in 2 8; do
    read_log --threads="${threads}" ${form:+"${form}"} threads.log
    [[ ${status} == "${one}" ]] && cmp -s out one.out && cmp -s err one.err ||
      fail "${form:-table}, ${threads} threads: not as one thread reads it (status ${status}, ${one})"
  done
done
[[ $(wc -c <threads.log) -gt 4000000 && ${one} == 2 ]] ||
  fail "a log of $(wc -c <threads.log) bytes read with status ${one}"
fi
end_case

# By default a file is read on threads only from 32 MiB, where they spare
# more time than they cost; threads asked for read one from 2 MiB. Seen in
# the threads the program starts.
case_name="threads by default only for a large file"
if [[ ${platform} != linux || -n ${runner[*]:-} ]] ||
  ! strace -f -o /dev/null true 2>/dev/null; then
  skip "strace cannot follow the program here"
else
  # started ARGS... FILE: the threads the reader starts on FILE (not the
  # processes a sanitizer's leak check clones at its end).
  started() {
    strace -f -o trace -e trace=clone,clone3 "${reader}" "$@" >/dev/null 2>&1
    grep -cE 'clone3?\(.*CLONE_THREAD.* = [0-9]+$' trace
  }
  cp threads.log large.log
  while (($(wc -c <large.log) <= 34000000)); do
    cat large.log large.log >large.log.2 && mv large.log.2 large.log
  done
  [[ $(started threads.log) == 0 ]] ||
    fail "threads started by default on $(wc -c <threads.log) bytes"
  [[ $(started --threads=2 threads.log) == 2 ]] ||
    fail "--threads=2 on $(wc -c <threads.log) bytes: $(cat trace)"
  # The default is one thread on one processor, or where the variable
  # says.
  if (($(nproc) > 1)) && [[ -z ${TARQUELLON_READ_THREADS:-} ]]; then
    [[ $(started large.log) -ge 2 ]] ||
      fail "no threads by default on $(wc -c <large.log) bytes"
  fi
  rm -f large.log trace
fi
end_case

cat >fixture.log <<'LOG'
Dec 18 10:00:01 Checking for free address space...
Dec 18 10:00:01   1024.000Mb available from 0x10000000 to 0x50000000
Dec 18 10:00:01   17.000Mb available from 0xC0000000 to 0xC1100000
Dec 18 10:00:01 End of address space check
app: working
Dec 18 10:00:02 Checking for free address space...
Dec 18 10:00:02   256.000Mb available from 0x40000000 to 0x50000000
Dec 18 10:00:02   17.000Mb available from 0xC0000000 to 0xC1100000
Dec 18 10:00:02 End of address space check
LOG

case_name="a threshold crossed"
read_log --fail-below=512M fixture.log
expect 1 2
grep -qxF 'tarquellon-read: report 2 (fixture.log:6) has a largest free region of 256.000 MiB, below 512.000 MiB' err ||
  fail "standard error: $(cat err)"
end_case

# A pipe has no modification date: a time without a year is taken to be
# in the year of today's.
case_name="a time without a year, through a pipe"
cat fixture.log | "${runner[@]}" "${reader}" >out 2>err
status=$?
if [[ ${platform} == windows ]]; then sed -i 's/\r$//' out err; fi
expect 0 2
grep -qE "^tarquellon-read: report 1 \(stdin:1\): times without a year are taken to be in [0-9]+, by today's date$" err ||
  fail "standard error: $(cat err)"
# Today's year, not the clock's start: no later than this test was written.
year=$(sed -n "s/.* taken to be in \([0-9]*\), by today's date$/\1/p" err)
((${year:-0} >= 2026)) || fail "the year taken is ${year}"
end_case

case_name="a threshold not crossed"
read_log --fail-below=256M --fits=16M fixture.log
expect 0 2
end_case

# trend_log FIRST COUNT STEP: COUNT reports a minute apart from 10:00, the
# largest block FIRST MiB and STEP MiB less each time.
trend_log() {
  local i size
  for ((i = 0; i < $2; i++)); do
    t=$(printf '2026-12-18T10:%02d:00' "${i}")
    size=$(($1 - $3 * i))
    printf '%s Checking for free address space...\n%s   %d.000Mb available from 0x10000000 to 0x%08X\n%s End of address space check\n' \
      "${t}" "${t}" "${size}" $((0x10000000 + size * 1048576)) "${t}"
  done
}

case_name="the trend, with its forecast and its figures as CSV"
trend_log 1024 20 8 >trend.log
read_log --forecast=512M --summary=trend.csv trend.log
expect 0 20
[[ $(tail -1 out) == "Trend of the room left to map: -480.0 MiB/h over all 20 reports across 19 min (95%: -480.0 MiB to -480.0 MiB); below 512.0 MiB in 45 min, at 2026-12-18T11:04:00" ]] ||
  fail "trend line: $(tail -1 out)"
sed -i 's/\r$//' trend.csv
[[ $(head -1 trend.csv) == reports,trend_window,*,trend_unit,trend,*forecast_time,* &&
  $(tail -1 trend.csv) == 20,all,20,1140.0,1,20,hour,*,true,536870912,0.75,2026-12-18T11:04:00, ]] ||
  fail "trend.csv: $(cat trend.csv)"
read_log --format=json --forecast=512M trend.log
[[ $(tail -1 out) == '{"summary":true,"reports":20,'*'"trend_reports":20,"trend_seconds":1140.0,'*'"forecast_time":"2026-12-18T11:04:00","forecast_report":null}' ]] ||
  fail "JSON: $(tail -1 out)"
read_log --summary=trend.log trend.log
[[ ${status} == 2 ]] && grep -q 'would write over the input trend.log' err ||
  fail "--summary over the input: status ${status}: $(cat err)"
end_case

# At the rate itself, not faster; a rate per report on times too; a rate in
# time cannot be weighed without times.
case_name="a gate on the trend"
for gate in 480M/h:0 479M/h:1 8M/min:0 7.99M/min:1 8M/report:0 7M/report:1; do
  read_log --fail-trend="${gate%:*}" trend.log
  expect "${gate#*:}" 20
  if [[ ${gate#*:} == 1 ]]; then
    [[ $(cat err) == "tarquellon-read: room left to map lost faster than ${gate%:*}: Trend of the room left to map: -"* ]] ||
      fail "${gate}: standard error: $(cat err)"
  else
    [[ ! -s err ]] || fail "${gate}: standard error: $(cat err)"
  fi
done
read_log --fail-trend=1M/h module.log
expect 2 3
grep -qF -- '--fail-trend=1M/h: not every report has a time' err || fail "no times: $(cat err)"
read_log --fail-trend=lots trend.log
[[ ${status} == 2 ]] || fail "--fail-trend=lots: status ${status}"
end_case

# hour_log COUNT STEP: COUNT reports a minute apart from 10:00 in a zone an
# hour east, written after a space, the room 1500 MiB and STEP MiB less each
# time; the last stamped a second before the one before it.
hour_log() {
  local i t size
  for ((i = 0; i < $1; i++)); do
    t=$(printf '2026-12-18 %02d:%02d:00 +0100' $((10 + i / 60)) $((i % 60)))
    if ((i == $1 - 1)); then
      t=$(printf '2026-12-18 %02d:%02d:59 +0100' $((10 + (i - 2) / 60)) $(((i - 2) % 60)))
    fi
    size=$((1500 - $2 * i))
    printf '%s Checking for free address space...\n%s   %d.000Mb available from 0x10000000 to 0x%08X\n%s End of address space check\n' \
      "${t}" "${t}" "${size}" $((0x10000000 + size * 1048576)) "${t}"
  done
}

# The trend is weighed over the hour before the latest time, whatever the
# order of the reports: the clock a second back at the last, and rotated
# files named newest first, as a glob lists them, or oldest first.
case_name="the trend in time, whatever the order"
hour_log 61 5 >hour.log
read_log --fail-trend=100M/h --forecast=16M hour.log
[[ ${status} == 1 ]] || fail "one file: status ${status}: $(cat err)"
grep 'lost faster than' err >one.err
[[ $(cat one.err) == "tarquellon-read: room left to map lost faster than 100M/h: Trend of the room left to map: -300.0 MiB/h over all 61 reports "*", at 2026-12-18T1"*"+01:00" ]] ||
  fail "one file: $(cat err)"
head -n 90 hour.log >app.log.2
gzip -f app.log.2
tail -n +91 hour.log >app.log.1
for files in "app.log.1 app.log.2.gz" "app.log.2.gz app.log.1"; do
  read_log --fail-trend=100M/h --forecast=16M ${files}
  [[ ${status} == 1 ]] && grep 'lost faster than' err | cmp -s - one.err ||
    fail "${files}: status ${status}: $(cat err)"
done
# Rotated files named newest first are read oldest first, as said once:
# the first and last are the earliest report and the latest (the 60th: the
# last is stamped before it).
read_log app.log.1 app.log.2.gz
grep -qxF 'Largest block, first to last: 1500 MiB (report 1) to 1205 MiB (report 60), 295.0 MiB less' out &&
  [[ $(grep -c 'rotated files read oldest first' err) == 1 ]] &&
  grep -qxF 'tarquellon-read: rotated files read oldest first, as logrotate names them: app.log.2.gz, app.log.1' err ||
  fail "first to last, newest first: $(grep 'first to last' out) $(cat err)"
# Without times, a steady loss in rotated files, in every order and both
# namings, is one loss a report, read oldest first.
sed -E 's/^[^ ]+ [^ ]+ [^ ]+ //' hour.log | head -n 180 >plain.log
for naming in ".2.gz .1 ''" "-20261216.gz -20261217 ''"; do
  eval "suffixes=(${naming})"
  rm -f untimed.log*
  head -n 60 plain.log >"untimed.log${suffixes[0]%.gz}"
  [[ ${suffixes[0]} != *.gz ]] || gzip -f "untimed.log${suffixes[0]%.gz}"
  sed -n 61,120p plain.log >"untimed.log${suffixes[1]}"
  sed -n 121,180p plain.log >"untimed.log${suffixes[2]}"
  names=("untimed.log${suffixes[0]}" "untimed.log${suffixes[1]}" "untimed.log${suffixes[2]}")
  for order in "0 1 2" "2 1 0" "1 2 0" "2 0 1"; do
    named=()
    for k in ${order}; do named+=("${names[k]}"); done
    read_log --fail-trend=4M/report "${named[@]}"
    [[ ${status} == 1 ]] && grep -qF 'lost faster than 4M/report: Trend of the room left to map: -5.00 MiB/report over all 60 reports' err ||
      fail "${named[*]}: status ${status}: $(cat err)"
  done
done
# Three reports are too few to judge: no pass.
hour_log 3 500 >three.log
read_log --fail-trend=100M/h three.log
[[ ${status} == 2 ]] && grep -qF -- '--fail-trend=100M/h: too few reports to judge the trend by: ' err ||
  fail "three reports: status ${status}: $(cat err)"
end_case

# A pass needs evidence: fewer than five points, or an interval that
# reaches past the rate, are status 2.
case_name="the trend's gate passes only on evidence"
# Flat runs of 3, 4 and 5 reports, each stamped in order.
for flat in 3:2 4:2 5:0; do
  hour_log "${flat%:*}" 0 | head -n $((3 * ${flat%:*} - 3)) >flat.log
  t=$(printf '2026-12-18 10:%02d:00 +0100' $((${flat%:*} - 1)))
  printf '%s Checking for free address space...\n%s   1500.000Mb available from 0x10000000 to 0x6DC00000\n%s End of address space check\n' \
    "${t}" "${t}" "${t}" >>flat.log
  read_log --fail-trend=100M/h flat.log
  [[ ${status} == "${flat#*:}" ]] || fail "${flat%:*} flat reports: status ${status}: $(cat err)"
done
# Two writers in one log, each losing 300 MiB an hour, 1000 MiB apart.
# writer_report PID STAMP SIZE
writer_report() {
  printf '%s pid=%s Checking for free address space...\n%s pid=%s   %d.000Mb available from 0x10000000 to 0x%08X\n%s pid=%s End of address space check\n' \
    "$2" "$1" "$2" "$1" "$3" $((0x10000000 + $3 * 1048576)) "$2" "$1"
}
for i in $(seq 0 59); do
  writer_report 111 "$(printf '2026-12-18 10:%02d:00 +0100' "${i}")" $((2000 - 5 * i))
  writer_report 222 "$(printf '2026-12-18 10:%02d:30 +0100' "${i}")" $((1000 - 5 * i))
done >writers.log
read_log --fail-trend=100M/h writers.log
[[ ${status} != 0 ]] || fail "two writers: status 0: $(cat err)"
# --writer judges each on its own.
read_log --fail-trend=100M/h --writer='pid=([0-9]+)' writers.log
[[ ${status} == 1 ]] &&
  grep -qF 'tarquellon-read: writer 111: room left to map lost faster than 100M/h: Trend of the room left to map: -300.0 MiB/h over all 60 reports' err &&
  grep -qF 'tarquellon-read: writer 222: room left to map lost faster than 100M/h: ' err ||
  fail "two writers apart: status ${status}: $(cat err)"
# Writer 222's clock ten minutes behind: the times go back at each of its
# reports, which only --writer can judge.
for i in $(seq 10 59); do
  writer_report 111 "$(printf '2026-12-18 10:%02d:00 +0100' "${i}")" $((2000 - 5 * i))
  writer_report 222 "$(printf '2026-12-18 10:%02d:30 +0100' $((i - 10)))" $((1000 - 5 * i))
done >behind.log
read_log --fail-trend=100M/h behind.log
[[ ${status} == 2 ]] && grep -qF -- '--fail-trend=100M/h: the times go back 50 times: more than one writer? --writer=REGEX judges each on its own' err ||
  fail "a writer behind: status ${status}: $(cat err)"
read_log --fail-trend=100M/h --writer='pid=([0-9]+)' behind.log
[[ ${status} == 1 ]] || fail "a writer behind, apart: status ${status}: $(cat err)"
read_log --fail-trend=400M/h --writer='pid=([0-9]+)' writers.log
[[ ${status} == 0 && ! -s err ]] || fail "two writers within 400M/h: status ${status}: $(cat err)"
# Noise that reaches past the rate: room falls 60 MiB an hour, give or
# take 320 MiB.
for i in $(seq 0 59); do
  t=$(printf '2026-12-18 10:%02d:00 +0100' "${i}")
  size=$((1500 - i + (i * 37 % 17 - 8) * 40))
  printf '%s Checking for free address space...\n%s   %d.000Mb available from 0x10000000 to 0x%08X\n%s End of address space check\n' \
    "${t}" "${t}" "${size}" $((0x10000000 + size * 1048576)) "${t}"
done >noisy.log
read_log --fail-trend=100M/h noisy.log
[[ ${status} == 2 ]] && grep -qF -- '--fail-trend=100M/h: cannot tell: the 95% interval reaches a loss faster than the rate: Trend of the room left to map: no clear trend' err ||
  fail "noise past the rate: status ${status}: $(cat err)"
read_log --fail-trend=1G/h noisy.log
[[ ${status} == 0 && ! -s err ]] || fail "noise within 1G/h: status ${status}: $(cat err)"
end_case

# The trend weighs every report by default: a run that fell over three
# days and was flat in its last hour fails; --window=1h weighs that hour.
case_name="the trend's window"
for ((i = 0; i <= 432; i++)); do
  t=$(printf '2026-12-%02dT%02d:%02d:00Z' $((15 + i / 144)) $((i % 144 / 6)) $((i % 6 * 10)))
  size=$((i < 426 ? 2574 - i * 2342 / 426 : 232))
  printf '%s Checking for free address space...\n%s   %d.000Mb available from 0x10000000 to 0x%08X\n%s End of address space check\n' \
    "${t}" "${t}" "${size}" $((0x10000000 + size * 1048576)) "${t}"
done >days.log
read_log --fail-trend=10M/d days.log
[[ ${status} == 1 ]] && grep -qF 'over all 433 reports across 3 d (95%: ' err ||
  fail "three days: status ${status}: $(cat err)"
read_log --fail-trend=10M/d --window=1h days.log
[[ ${status} == 0 ]] && grep -qF 'Trend of the room left to map: no clear trend over the last 1 h'"'"'s 7 reports across 1 h (' out ||
  fail "the last hour: status ${status}: $(cat out err)"
read_log --fail-trend=10M/d --window=7 days.log
[[ ${status} == 0 ]] && grep -qF 'over the last 7 reports across 1 h (' out ||
  fail "the last 7 reports: status ${status}: $(cat out err)"
read_log --window=1y days.log
[[ ${status} == 2 ]] && grep -qF -- "--window: '1y': a window is" err ||
  fail "--window=1y: status ${status}: $(cat err)"
end_case

case_name="a damaged report"
sed 's/1024.000Mb/99.000Mb/' fixture.log >damaged.log
read_log damaged.log
expect 2 1
grep -qxF 'damaged.log:2: size 99.000 MiB does not match 0x10000000..0x50000000 (1024.000 MiB)' err ||
  fail "standard error: $(cat err)"
end_case

case_name="a report cut off by a crash"
head -n 7 fixture.log >cut.log
read_log --fail-below=1G cut.log
expect 2 1
grep -q ' cut off ' out || fail "no row cut off: $(cat out)"
# In CI the table goes to a file: standard error says why.
tail -n 1 err | grep -qE '^tarquellon-read: 1 report not whole: cut\.log:6 cut off$' ||
  fail "standard error: $(cat err)"
end_case

# Every line accounted for: a report whose opening line is lost (cut by
# another writer, or past what a long line keeps) is weighed as any other,
# and shown damaged; a region line almost right damages its report.
case_name="a report whose opening line is lost"
{
  cat fixture.log
  printf 'Checking for free addr'
  printf '  50.000Mb available from 0x10000000 to 0x13200000\n'
  printf 'End of address space check\n'
} >lost.log
read_log --fail-below=100M lost.log
expect 2 2
grep -qE '^ +3 +10 .* damaged' out || fail "no damaged row 3: $(cat out)"
grep -qxF 'lost.log:10: a region line with no opening line before it: a report whose opening line is lost' err &&
  grep -qF 'report 3 (lost.log:10) has a largest free region of 50.000 MiB, below 100.000 MiB' err &&
  tail -n 1 err | grep -qxF 'tarquellon-read: 1 report not whole: lost.log:10 damaged' ||
  fail "standard error: $(cat err)"
{
  head -c 70000 /dev/zero | tr '\0' 'L'
  cat fixture.log
} >long.log
read_log --format=csv long.log
[[ ${status} == 0 && $(grep -c ',whole,' out) == 2 ]] && grep -qF 'LLL…LLL' out ||
  fail "a label over 64 KiB: status ${status}: $(cut -c 1-200 out)"
sed '3s/Mb available/MB available/' fixture.log >near.log
read_log near.log
expect 2 1
grep -qF 'near.log:3: not a region line as the report prints it' err ||
  fail "standard error: $(cat err)"
printf 'update available from mirror 3\n' | cat - fixture.log >harmless.log
read_log harmless.log
expect 0 2
end_case

case_name="a file that is missing, beside one that is not"
read_log no-such.log fixture.log
expect 2 2
grep -q '^tarquellon-read: cannot open no-such.log: ' err || fail "standard error: $(cat err)"
# Alone: what could not be read is the one thing said.
read_log no-such.log
[[ ${status} == 2 && $(wc -l <err) == 1 ]] &&
  grep -q '^tarquellon-read: cannot open no-such.log: ' err ||
  fail "alone: status ${status}: $(cat err)"
end_case

case_name="a folder"
mkdir -p folder
read_log folder
[[ ${status} == 2 ]] && grep -qE '^tarquellon-read: cannot (open|read) folder: ' err ||
  fail "status ${status}: $(cat err)"
end_case

# The README and the reader's guide show the sample log's first rows, its
# lowest block, its trend and its gate, and the guide its chart: they are
# what the reader prints.
case_name="the README's and the guide's figures for the sample log"
docs_dir="$(dirname "$0")/../docs"
sample="${docs_dir}/soak.log"
guide="${docs_dir}/reading-logs.md"
"${runner[@]}" "${reader}" - <"${sample}" >plain.out 2>err
sed -i 's/\r$//' plain.out
"${runner[@]}" "${reader}" --forecast=16M - <"${sample}" >forecast.out 2>err
sed -i 's/\r$//' forecast.out
"${runner[@]}" "${reader}" --fail-trend=100M/h --forecast=16M - <"${sample}" >out 2>gate.err
status=$?
sed -i 's/\r$//' gate.err
lines=(0 1 6 12)
for doc in "$(dirname "$0")/../README.md" "${guide}"; do
  name=$(basename "${doc}")
  for row in 1 2 3; do
    shown=$(grep -m1 -E "^ +${row} ${lines[row]} .*2026-12-18 10:0$((row - 1)):00$" "${doc}")
    [[ -n ${shown} ]] || { fail "no row ${row} in ${name}"; continue; }
    grep -qxF -- "${shown}" plain.out || fail "${name}'s row ${row}, ${shown}, is not printed"
  done
  grep -qF "$(grep -m1 '^Lowest largest block: 38.00 MiB' "${doc}" | sed 's|docs/soak.log|stdin|')" plain.out ||
    fail "${name}'s lowest block is not printed"
  grep -qxF "$(grep -m1 '^Trend of the room left to map: .*; below ' "${doc}")" forecast.out ||
    fail "${name}'s trend is not printed: $(tail -1 forecast.out)"
  [[ ${status} == 1 && $(cat gate.err) == "$(grep -m1 '^tarquellon-read: room left to map lost faster than 100M/h' "${doc}")" ]] ||
    fail "${name}'s --fail-trend line is not written: status ${status}: $(cat gate.err)"
done
COLUMNS=60 "${runner[@]}" "${reader}" --chart - <"${sample}" >out 2>err
sed -i 's/\r$//' out
sed -n '/^\$ COLUMNS=60 build\/run\/tarquellon-read --chart docs\/soak.log$/,/^```$/p' "${guide}" |
  sed '1d;$d' | sed 's|docs/soak.log|stdin|' | cmp -s - out || fail "the guide's chart is not what the reader draws"
end_case

# Nothing read is never a pass: not with a threshold, not for the wrong file.
case_name="input that holds no report"
: >empty.log
echo "app: started" >other.log
for input in empty.log other.log; do
  read_log --fail-below=1G "${input}"
  [[ ${status} == 2 && $(tail -1 out) == "No reports." ]] ||
    fail "${input}: status ${status}: $(cat out err)"
  grep -qxF "tarquellon-read: ${input} holds no report" err || fail "${input}: $(cat err)"
done
read_log fixture.log empty.log
[[ ${status} == 2 ]] && grep -qxF 'tarquellon-read: empty.log holds no report' err ||
  fail "a named file among others: status ${status}: $(cat err)"
read_log --format=json
[[ ${status} == 2 && ! -s out ]] && grep -q 'stdin holds no report' err ||
  fail "standard input: status ${status}: $(cat err)"
end_case

# The sample log as people keep it: each form reads as the plain log does,
# or is named with status 2, never "No reports.".
docs=$(cd "$(dirname "$0")/../docs" && pwd)
cp "${docs}/soak.log" plain.log
sed 's/$/\r/' plain.log >crlf.log
{ printf '\xFF\xFE'; iconv -f UTF-8 -t UTF-16LE crlf.log; } >utf16le.log
{ printf '\xFE\xFF'; iconv -f UTF-8 -t UTF-16BE plain.log; } >utf16be.log
{ printf '\xEF\xBB\xBF'; cat plain.log; } >utf8bom.log
iconv -f UTF-8 -t UTF-16LE plain.log >utf16-no-mark.log
gzip -c utf16le.log >soak.log.1.gz
{ gzip -c <(head -n 700 plain.log); gzip -c <(tail -n +701 plain.log); } >two-members.gz
gzip -c plain.log | head -c 2000 >cut.gz
cp soak.log.1.gz named-plain.log
"${runner[@]}" "${reader}" --fail-below=30M - <plain.log >expected 2>/dev/null
sed -i 's/\r$//' expected
for form in crlf.log utf16le.log utf16be.log utf8bom.log soak.log.1.gz two-members.gz named-plain.log; do
  case_name="the sample log as ${form}"
  read_from "${form}" --fail-below=30M -
  [[ ${status} == 0 && ! -s err ]] || fail "status ${status}: $(cat err)"
  cmp -s out expected || fail "not as the plain log reads: $(diff expected out | head -5)"
  end_case
done
unread=(utf16-no-mark.log "not a text log" cut.gz "the gzip data ends early")
if command -v xz >/dev/null && command -v zstd >/dev/null && command -v bzip2 >/dev/null; then
  xz -c plain.log >soak.log.xz
  zstd -q -c plain.log >soak.log.zst
  bzip2 -c plain.log >soak.log.bz2
  unread+=(soak.log.xz "compressed with xz" soak.log.zst "compressed with zstd"
    soak.log.bz2 "compressed with bzip2")
fi
for ((i = 0; i < ${#unread[@]}; i += 2)); do
  case_name="${unread[i]}, named and not passed"
  read_log --fail-below=1M "${unread[i]}"
  [[ ${status} == 2 ]] || fail "status ${status}"
  grep -q "^tarquellon-read: cannot read ${unread[i]}: ${unread[i + 1]}" err ||
    fail "standard error: $(cat err)"
  end_case
done

case_name="the command line"
read_log --help
[[ ${status} == 0 && ! -s err ]] && grep -q -- '--fail-below=SIZE' out || fail "--help: status ${status}"
read_log -h
[[ ${status} == 0 ]] && grep -q '^Usage: tarquellon-read' out || fail "-h: status ${status}"
read_log --version
[[ ${status} == 0 && $(cat out) =~ ^tarquellon-read\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version: $(cat out)"
read_log --bogus
[[ ${status} == 2 && ! -s out && $(cat err) == "tarquellon-read: unknown option '--bogus'"$'\n'"Try 'tarquellon-read --help'." ]] ||
  fail "--bogus: status ${status}: $(cat err)"
read_log --fail-below=lots
[[ ${status} == 2 ]] || fail "--fail-below=lots: status ${status}"
read_log --fail-b 512M -- fixture.log
expect 1 2
read_log --f=csv fixture.log
[[ ${status} == 2 && ! -s out ]] && grep -qF "ambiguous option '--f' (--format, --fits, --fail-below, --fail-trend, --forecast or --fail-regression)" err ||
  fail "--f=csv: status ${status}: $(cat err)"
end_case

case_name="standard output on a full device"
if [[ -w /dev/full ]]; then
  "${runner[@]}" "${reader}" fixture.log >/dev/full 2>err
  status=$?
  expect_lost "/dev/full"
  # The usage and the version are output too.
  for option in --help --version; do
    "${runner[@]}" "${reader}" "${option}" >/dev/full 2>err
    status=$?
    [[ ${status} == 2 ]] || fail "${option}: status ${status}"
  done
  # Lost after some reads of a log larger than a read: nothing more is
  # read or named, not even the line that straddles the last read.
  cp fixture.log full.log
  for _ in $(seq 1 14); do cat full.log full.log >twice.log && mv twice.log full.log; done
  thread_counts=(1 4)
  # qemu-user 7.2 here hangs when a program starts a thread.
  [[ ${runner[*]:-} == *qemu-run* ]] && thread_counts=(1)
  for threads in "${thread_counts[@]}"; do
    "${runner[@]}" "${reader}" --threads="${threads}" full.log >/dev/full 2>err
    status=$?
    expect_lost "/dev/full, a large log"
    [[ $(grep -vc 'cannot write standard output' err) == 0 ]] ||
      fail "named after output was lost: $(head -c 500 err)"
  done
  rm -f full.log
else
  skip "no /dev/full"
fi
end_case

case_name="a picture"
read_log --svg=map.svg fixture.log
expect 0 2
grep -q '</svg>' map.svg || fail "no picture"
if command -v rsvg-convert >/dev/null && command -v pngtopnm >/dev/null; then
  rsvg-convert map.svg >map.png || fail "rsvg-convert cannot render it"
  # pixel X Y: the colour there, as "R G B".
  pixel() {
    pngtopnm map.png | pnmcut -left "$1" -top "$2" -width 1 -height 1 |
      pnmtoplainpnm | tail -n +4 | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'
  }
  # The map runs from x=200 for 1024 pixels over 4 GiB; rows are 16 high
  # from y=70. 0x40000000 is at x=456 and 0x50000000 at 520: free in both
  # rows, and in each the largest block. 0x19000000 (x=300) is free in the
  # first row only. The 17 MiB at 0xC0000000 spans x=968 to 972.
  green="26 152 80"
  largest="0 104 55"
  grey="217 217 217"
  [[ $(pixel 488 78) == "${largest}" ]] || fail "0x48000000, row 1: $(pixel 488 78)"
  [[ $(pixel 488 94) == "${largest}" ]] || fail "0x48000000, row 2: $(pixel 488 94)"
  [[ $(pixel 300 78) == "${largest}" ]] || fail "0x19000000, row 1: $(pixel 300 78)"
  [[ $(pixel 300 94) == "${grey}" ]] || fail "0x19000000, row 2: $(pixel 300 94)"
  [[ $(pixel 970 94) == "${green}" ]] || fail "the 17 MiB region: $(pixel 970 94)"
  [[ $(pixel 990 94) == "${grey}" ]] || fail "above the 17 MiB region: $(pixel 990 94)"
else
  skip "rendering it needs rsvg-convert and pngtopnm"
fi
end_case

case_name="a page"
read_log --html=page.html fixture.log
expect 0 2
[[ $(tail -n 1 page.html | tr -d '\r') == "</html>" ]] && grep -q '"rows":\[{"report":1,' page.html ||
  fail "not a whole page: $(tail -c 200 page.html)"
read_log --html=no/such/folder/page.html fixture.log
[[ ${status} == 2 ]] && grep -q 'cannot write no/such/folder/page.html' err ||
  fail "a page that cannot be written: status ${status}: $(cat err)"
end_case

case_name="a picture on standard output, in place of the table"
read_log --svg - fixture.log
[[ ${status} == 0 && -z $(other_errors) ]] && cmp -s out map.svg ||
  fail "status ${status}: not the picture --svg=map.svg writes: $(head -c 300 out) $(cat err)"
read_log --svg=- --fail-below=512M fixture.log
[[ ${status} == 1 ]] && grep -q '</svg>' out && grep -qF 'below 512.000 MiB' err ||
  fail "--fail-below: status ${status}: $(cat err)"
"${runner[@]}" "${reader}" --svg=- fixture.log </dev/null | cat >piped.svg
if [[ ${platform} == windows ]]; then sed -i 's/\r$//' piped.svg; fi
cmp -s piped.svg map.svg || fail "through a pipe, not the picture"
# "-" is standard output, not a file of that name, whether there is one or
# not.
[[ ! -e ./- ]] || fail "a file named - written"
cp fixture.log ./-
read_log --svg=- fixture.log
[[ ${status} == 0 ]] && cmp -s out map.svg && cmp -s ./- fixture.log ||
  fail "beside a file named -: status ${status}: $(cat err)"
rm ./-
end_case

case_name="the picture never written over an input"
cp fixture.log keep.log
read_log --svg=keep.log fixture.log keep.log
[[ ${status} == 2 && ! -s out ]] && grep -q 'would write over the input keep.log' err ||
  fail "status ${status}: $(cat err)"
cmp -s fixture.log keep.log || fail "the input was changed"
read_log --html=keep.log fixture.log keep.log
[[ ${status} == 2 && ! -s out ]] && grep -q 'html=keep.log would write over the input keep.log' err ||
  fail "--html: status ${status}: $(cat err)"
cmp -s fixture.log keep.log || fail "the input was changed by --html"
# Wine answers no file information for a standard handle (README).
if [[ ${platform} == linux ]]; then
  read_from keep.log --svg=keep.log
  [[ ${status} == 2 ]] && cmp -s fixture.log keep.log || fail "standard input: status ${status}"
  # Standard output appends to an input: the picture would be read back.
  for input in keep.log -; do
    "${runner[@]}" "${reader}" --svg=- "${input}" <keep.log >>keep.log 2>err
    status=$?
    [[ ${status} == 2 ]] && cmp -s fixture.log keep.log &&
      grep -qxF "tarquellon-read: --svg=- would write over the input $([[ ${input} == - ]] && echo stdin || echo keep.log)" err ||
      fail "--svg=- ${input} >>keep.log: status ${status}: $(cat err)"
  done
  # A pipe that is both is: the picture would be read back, and the input
  # would never end.
  mkfifo both.fifo
  timeout 20 "${runner[@]}" "${reader}" --svg=- <>both.fifo >&0 2>err
  status=$?
  [[ ${status} == 2 && $(head -n 1 err) == "tarquellon-read: --svg=- would write over the input stdin" ]] ||
    fail "a pipe both ways: status ${status}: $(cat err)"
  # A device that is both standard input and output is not written over.
  "${runner[@]}" "${reader}" --svg=- - fixture.log </dev/null >/dev/null 2>err
  [[ $(other_errors) == "tarquellon-read: stdin holds no report" ]] ||
    fail "/dev/null both ways: $(cat err)"
fi
end_case

case_name="a picture on standard output that cannot be written"
if [[ -w /dev/full ]]; then
  "${runner[@]}" "${reader}" --svg=- fixture.log >/dev/full 2>err
  status=$?
  expect_lost "/dev/full"
else
  skip "no /dev/full"
fi
end_case

case_name="files named in full where their names end alike"
mkdir -p host-a host-b
cp fixture.log host-a/soak.log
cp fixture.log host-b/soak.log
read_log host-a/soak.log host-b/soak.log
expect 0 4
[[ $(head -n 2 out) == $'file 1: host-a/soak.log\nfile 2: host-b/soak.log' ]] &&
  grep -qE '^ +3 2:1 ' out || fail "$(cat out)"
end_case

case_name="no file written over but output of its kind"
# Each: the option, the file it names, its kind, the inputs. A log named
# where the output would go (the = forgotten, standard input empty, or an
# input that fails) is left as it was, and nothing is read.
cp fixture.log v.log
mkdir -p map.svg.d
touch map.svg.d/inside
# snapshot FILE: what FILE holds, a folder's names.
snapshot() { if [[ -d $1 ]]; then ls -A "$1"; else cksum <"$1"; fi; }
while read -r option file kind inputs; do
  before=$(snapshot "${file}")
  # shellcheck disable=SC2086 # the inputs are words
  read_log "${option}" "${file}" ${inputs}
  [[ ${status} == 2 && ! -s out &&
    $(cat err) == "tarquellon-read: ${file} exists and is not a ${kind}: name another" ]] ||
    fail "${option} ${file} ${inputs}: status ${status}: $(cat err)"
  [[ $(snapshot "${file}") == "${before}" ]] || fail "${option} ${file}: ${file} was changed"
  ls "${file}".tmp-* >/dev/null 2>&1 && fail "${option} ${file}: a temporary is left"
done <<'CASES'
--svg v.log picture
--html v.log page no-such.log
--summary v.log summary fixture.log
--svg map.svg.d picture fixture.log
--html map.svg page fixture.log
--summary map.svg summary fixture.log
--svg trend.csv picture fixture.log
CASES
# A file that cannot be read to tell what it holds is not written over.
# Root reads any file: a user of no rights of its own opens it.
as_other=()
if [[ ${platform} == linux ]] && ((EUID == 0)); then
  as_other=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  command -v setpriv >/dev/null || as_other=(none)
fi
if [[ ${platform} == linux && ${as_other[*]:-} != none ]]; then
  chmod 711 "${work}"
  mkdir -p locked && chmod 777 locked
  cp fixture.log locked/ && chmod 644 locked/fixture.log
  printf 'a log\n' >locked/map.svg && chmod 000 locked/map.svg
  # The checkout may lie in a folder only its owner enters (mktemp -d's):
  # the other user runs copies of the reader and its runner's script. (The
  # kernel finds the first program with root's rights still; an emulator
  # or a script's shell opens the next path as the other user.)
  mkdir -p shared && chmod 755 shared
  cp "${reader}" shared/ && chmod 755 "shared/$(basename "${reader}")"
  other_runner=("${runner[@]}")
  if ((${#runner[@]} > 0)) && [[ -f ${runner[0]} ]]; then
    cp "${runner[0]}" shared/runner && chmod 755 shared/runner
    other_runner[0]=${work}/shared/runner
  fi
  (cd locked && "${as_other[@]}" "${other_runner[@]}" "${work}/shared/$(basename "${reader}")" --svg=map.svg fixture.log >../out 2>../err </dev/null)
  status=$?
  [[ ${status} == 2 && ! -s out && $(cat err) == "tarquellon-read: map.svg exists and cannot be read to tell it is a picture (Permission denied): name another" ]] &&
    [[ $(stat -c %a locked/map.svg) == 0 && $(cat locked/map.svg) == "a log" ]] ||
    fail "a file that cannot be read: status ${status}: $(cat err)"
  rm -rf locked shared
else
  skip "a file that cannot be read: no user to run as"
fi
# Output of its kind is replaced; with no report read, nothing is written.
read_log --svg=map.svg --html=page.html --summary=trend.csv fixture.log
expect 0 2
for file in map.svg page.html trend.csv; do
  cp "${file}" kept
  read_log --svg=map.svg --html=page.html --summary=trend.csv
  [[ ${status} == 2 ]] && grep -q 'stdin holds no report' err ||
    fail "no report: status ${status}: $(cat err)"
  cmp -s "${file}" kept || fail "${file} written with no report read"
done
read_log --svg=new.svg --html=new.html --summary=new.csv
[[ ${status} == 2 && ! -e new.svg && ! -e new.html && ! -e new.csv ]] ||
  fail "files made with no report read: status ${status}"
: >empty.svg
read_log --svg=empty.svg fixture.log
[[ ${status} == 0 ]] && cmp -s empty.svg map.svg || fail "an empty file is not replaced: $(cat err)"
read_log --html=no/such/folder/page.html fixture.log
[[ ${status} == 2 ]] && grep -q 'cannot write no/such/folder/page.html' err ||
  fail "a page that cannot be written: status ${status}: $(cat err)"
end_case

case_name="a full disk: the old files kept whole"
# A file may grow to 1 KiB, as on a disk that is full; the signal that
# would end the reader is ignored, so that the write fails with EFBIG.
# Wine's own server would be held to the limit too.
if [[ ${platform} == linux ]]; then
  for file in map.svg page.html; do cp "${file}" "${file}.before"; done
  (
    trap '' XFSZ
    ulimit -f 1
    exec "${runner[@]}" "${reader}" --svg=map.svg --html=page.html fixture.log >/dev/null 2>err </dev/null
  )
  status=$?
  [[ ${status} == 2 ]] && grep -q '^tarquellon-read: cannot write map.svg: ' err &&
    grep -q '^tarquellon-read: cannot write page.html: ' err ||
    fail "status ${status}: $(cat err)"
  for file in map.svg page.html; do
    cmp -s "${file}" "${file}.before" || fail "${file} was changed"
    ls "${file}".tmp-* >/dev/null 2>&1 && fail "a temporary of ${file} is left"
  done
else
  skip "the file size limit is the shell's, on Linux"
fi
end_case

# Output lost is the end: an input that never ends is not read on.
case_name="standard output lost, with input that never ends"
if [[ -w /dev/full && ${platform} == linux ]]; then
  status=$(
    yes "$(head -n 4 fixture.log)" | timeout 60 "${runner[@]}" "${reader}" >/dev/full 2>err
    echo "${PIPESTATUS[1]}"
  )
  expect_lost "/dev/full"
  status=$(
    trap '' PIPE
    yes "$(head -n 4 fixture.log)" | timeout 60 "${runner[@]}" "${reader}" 2>err | head -c 1 >/dev/null
    echo "${PIPESTATUS[1]}"
  )
  expect_lost "a closed pipe, SIGPIPE ignored"
else
  skip "needs /dev/full and a Linux build"
fi
end_case

case_name="more files than descriptors"
if [[ ${platform} == linux ]]; then
  files=()
  for i in $(seq 1 40); do files+=(fixture.log); done
  status=$(
    ulimit -n 16
    "${runner[@]}" "${reader}" "${files[@]}" >out 2>err </dev/null
    echo $?
  )
  expect 0 80
else
  skip "Wine needs more descriptors than the limit"
fi
end_case

# A 32-bit build reads past 2 GiB: a report after 2.5 GiB of a sparse file.
case_name="a log past 2 GiB"
for _ in $(seq 1 10); do cat fixture.log; done >large.log
truncate -s 2560M large.log
{ echo; cat fixture.log; } >>large.log
read_log large.log
expect 0 22
rm -f large.log
end_case

# Rows as they happen: each report's row while the pipe stays open (each
# case on a pipe paced by what the reader writes: see start_paced).
case_name="rows as they happen"
start_paced live
for row in 1 2 3; do
  write_report
  if ! await_line "^ +${row} .* whole" live; then
    fail "no row ${row} before report $((row + 1)) was written: $(cat live.rows live.err)"
    break
  fi
done
end_paced live
[[ ${status} == 0 && $(grep -cE '^ +[0-9]+ .* whole' live.rows) == 3 ]] ||
  fail "status ${status}: $(cat live.rows live.err)"
end_case

# A report is shown once the pipe falls quiet for a moment (0.2 s), not
# when the next one comes nor at the end: row 1 before report 2 is written,
# with one thread and with the default (under Wine, the default only: see
# the README).
case_name="a report shown once the pipe falls quiet"
quiet_threads=(1 0)
[[ ${platform} == windows ]] && quiet_threads=(0)
for threads in "${quiet_threads[@]}"; do
  args=()
  ((threads)) && args=(--threads="${threads}")
  start_paced "quiet${threads}" "${args[@]}"
  write_report
  await_line "^ +1 .* whole" "quiet${threads}" ||
    fail "threads ${threads}: no row 1 while the pipe stays open: $(cat "quiet${threads}.rows" "quiet${threads}.err")"
  write_report
  end_paced "quiet${threads}"
  [[ ${status} == 0 && $(grep -cE '^ +[0-9]+ .* whole' "quiet${threads}.rows") == 2 ]] ||
    fail "threads ${threads}: status ${status}: $(cat "quiet${threads}.rows" "quiet${threads}.err")"
done
end_case

# A host's alert that follows a report's closing line belongs to that report
# however late it comes: through a pipe, after the report's row was shown
# (the pipe quiet), the row is amended by one line (JSON: the object again,
# "amended": true; CSV: the row again), and the status, each report's last
# row, the summary and standard error are the file's. Each case waits for what the
# reader shows before it writes on.
case_name="a late alert through a pipe, as from a file"
late_report=$'Checking for free address space...\n  1024.000Mb available from 0x40000000 to 0x80000000\nEnd of address space check\n'
late_alert=$'tarquellon: alert: The address-space limit (RLIMIT_AS, 195.312Mb) leaves 189.676Mb to map, less than the largest free region (1024.000Mb)\n'
late_maps=$'tarquellon: alert: 61435 of the 65530 mappings that vm.max_map_count allows are in use, 4095 left\n'
printf '%s%s%s%s' "${late_report}" "${late_alert}" "${late_maps}" "${late_report}" >late.log
late_threads=(1 0)
[[ ${platform} == windows ]] && late_threads=(0)
for threads in "${late_threads[@]}"; do
  for format in table json csv; do
    name="late${threads}${format}"
    args=(--format="${format}" --fail-below=500M)
    ((threads)) && args+=(--threads="${threads}")
    case ${format} in
      table) row='^ +1 .* whole' amended='^report 1: ' ;;
      json) row='^\{"report":1,' amended='"amended":true\}$' ;;
      csv) row='^1,' amended='^1,.*RLIMIT_AS' ;;
    esac
    read_from late.log "${args[@]}"
    start_paced "${name}" "${args[@]}"
    printf '%s' "${late_report}" >&3
    await_line "${row}" "${name}" ||
      fail "${name}: no row 1 while the pipe stays open: $(cat "${name}.rows" "${name}.err")"
    printf '%s' "${late_alert}" >&3
    await_line "${amended}" "${name}" ||
      fail "${name}: row 1 not amended: $(cat "${name}.rows" "${name}.err")"
    # Later again, after the amendment was shown: the same report's.
    printf '%s%s' "${late_maps}" "${late_report}" >&3
    end_paced "${name}"
    if [[ ${platform} == windows ]]; then sed -i 's/\r$//' "${name}.err"; fi
    [[ ${status} == 1 ]] || fail "${name}: status ${status}, not 1: $(cat "${name}.err")"
    # The file's rows, report 1's as its last row, amended, says.
    case ${format} in
      table)
        # The rows as they were shown; what follows them, the file's.
        sed -n '/^Lowest largest block/,$p' "${name}.rows" >"${name}.kept"
        sed -n '/^Lowest largest block/,$p' out >"${name}.file"
        grep -qxF 'report 1: RLIMIT_AS leaves 189.7 MiB to map' "${name}.rows" &&
          grep -qxF 'report 1: RLIMIT_AS, vm.max_map_count leaves 189.7 MiB to map, 4095 mappings left' "${name}.rows" ||
          fail "${name}: the amended lines: $(cat "${name}.rows")"
        ;;
      json)
        {
          grep '^{"report":1,' "${name}.rows" | tail -n 1 | sed 's/,"amended":true}$/}/'
          grep -v '^{"report":1,' "${name}.rows"
        } >"${name}.kept"
        cp out "${name}.file"
        ;;
      csv)
        {
          head -n 1 "${name}.rows"
          grep '^1,' "${name}.rows" | tail -n 1
          tail -n +2 "${name}.rows" | grep -v '^1,'
        } >"${name}.kept"
        cp out "${name}.file"
        ;;
    esac
    cmp -s "${name}.kept" "${name}.file" || fail "${name}: not the file's rows:"$'\n'"$(diff "${name}.file" "${name}.kept")"
    # Standard error the file's; but live, the --fail-below line is told as
    # the report first crossed it, and again as each alert since names more.
    [[ $(grep -v 'below 500\.000 MiB$' "${name}.err") == $(grep -v 'below 500\.000 MiB$' err) &&
      $(grep 'below 500\.000 MiB$' "${name}.err" | tail -n 1) == $(grep 'below 500\.000 MiB$' err) ]] ||
      fail "${name}: not the file's errors:"$'\n'"$(diff err "${name}.err")"
    grep -qF 'leaves 189.676 MiB to map under its nearer limit (RLIMIT_AS' err ||
      fail "${name}: the limit not weighed: $(cat err)"
  done
done
end_case

# The program under an address-space limit: the host's alert says what it
# leaves, the JSON carries it, and the threshold trips on it.
case_name="a nearer limit, from the program itself"
if [[ ${platform} == linux ]]; then
  (
    ulimit -v 200000 -d 100000
    "${runner[@]}" "${program}" --fires=2 >limited.log 2>&1 </dev/null
  )
  if grep -q 'RLIMIT_AS' limited.log; then
    read_log --format=json limited.log
    [[ ${status} == 0 && $(grep -c '"limit":"RLIMIT_AS, RLIMIT_DATA"' out) == 2 ]] ||
      fail "status ${status}: $(cat out err)"
    read_log --fail-below=1G limited.log
    # What is left to map is the less of the two limits' room: the data's.
    least=$(sed -nE 's/.*RLIMIT_DATA, 97\.656Mb\) leaves ([0-9.]+)Mb.*/\1/p' limited.log | head -1)
    [[ ${status} == 1 && -n ${least} ]] &&
      grep -qF "leaves ${least} MiB to map under its nearer limit (RLIMIT_AS, RLIMIT_DATA)" err ||
      fail "--fail-below: status ${status}: $(cat err)"
  else
    skip "this build cannot start under ulimit -v 200000: $(head -c 300 limited.log)"
  fi
else
  skip "address-space limits are Linux's"
fi
end_case

finish
