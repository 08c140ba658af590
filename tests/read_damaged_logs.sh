#!/usr/bin/env bash
# read_damaged_logs.sh: the damaged-logs table: small logs of the kinds that
# a gate user meets and that read wrongly before (writers in one log, short
# and falling-then-flat runs, rotated files, a thin baseline, region lines
# mangled or run together, closing lines almost right, an alert after the
# closing line), each read by the real program with its command line, its
# status and its standard error.
# Usage: read_damaged_logs.sh --platform=linux|windows READER MAKE_RUNS [RUNNER...]
set -u
source "$(dirname "$0")/test_harness.sh"
reader_arguments 2 "$@"
make_runs=${program}
cd "${work}" || exit 1

# damaged NAME STATUS ERR OUT ARGS...: tarquellon-read with ARGS ends with
# STATUS, its standard error is ERR exactly (or, where ERR starts with
# "line: ", holds that line among others), and where OUT is not empty, its
# standard output holds the line OUT.
damaged() {
  case_name="damaged logs: $1"
  local want_status=$2 want_err=$3 want_out=$4
  shift 4
  read_log "$@"
  [[ ${status} == "${want_status}" ]] ||
    fail "status ${status}, not ${want_status} ($*)"
  if [[ ${want_err} == "line: "* ]]; then
    grep -qxF -- "${want_err#line: }" err ||
      fail "no line on standard error:"$'\n'"  ${want_err#line: }"$'\n'"standard error:"$'\n'"$(cat err)"
  elif [[ $(cat err) != "${want_err}" ]]; then
    fail "standard error, expected then read:"$'\n'"${want_err}"$'\n'"---"$'\n'"$(cat err)"
  fi
  if [[ -n ${want_out} ]] && ! grep -qxF -- "${want_out}" out; then
    fail "no line on standard output:"$'\n'"  ${want_out}"$'\n'"standard output:"$'\n'"$(cat out)"
  fi
  end_case
}

opening='Checking for free address space...'
closing='End of address space check'
# region MIB: a region line of MIB from 0x10000000 (under 4 GiB).
region() {
  printf '  %d.000Mb available from 0x10000000 to 0x%08X' "$1" $((0x10000000 + $1 * 1048576))
}
# report STAMP MIB [LABEL]: a whole report of one region, each line after
# STAMP and LABEL (each followed by a space where given).
report() {
  local before="${1:+$1 }${3:+$3 }"
  printf '%s%s\n' "${before}" "${opening}" "${before}" "$(region "$2")" "${before}" "${closing}"
}
# minute N [S]: the time N minutes (and S seconds) after
# 2026-12-18T10:00:00Z (N < 840).
minute() {
  printf '2026-12-18T%02d:%02d:%02dZ' $((10 + $1 / 60)) $(($1 % 60)) "${2:-0}"
}

# --- Two processes appending whole reports to one log, each losing
# 300 MiB/h (5 MiB a minute), 1000 MiB apart, their reports in turn.
for ((i = 0; i < 60; i++)); do
  report "$(minute "${i}")" $((2000 - 5 * i)) pid=111
  report "$(minute "${i}" 30)" $((1000 - 5 * i)) pid=222
done >writers.log
# Writer 222's clock ten minutes behind: its times go back at each report.
for ((i = 10; i < 60; i++)); do
  report "$(minute "${i}")" $((2000 - 5 * i)) pid=111
  report "$(minute $((i - 10)) 30)" $((1000 - 5 * i)) pid=222
done >behind.log
damaged "two writers as one series lose fast" 1 \
  "tarquellon-read: room left to map lost faster than 100M/h: Trend of the room left to map: -300.0 MiB/h over all 120 reports across 59 min 30 s (95%: -300.0 MiB to -300.0 MiB)" "" \
  --fail-trend=100M/h writers.log
damaged "two writers, --writer: each loses fast" 1 \
  "tarquellon-read: writer 111: room left to map lost faster than 100M/h: Trend of the room left to map: -300.0 MiB/h over all 60 reports across 59 min (95%: -300.0 MiB to -300.0 MiB)
tarquellon-read: writer 222: room left to map lost faster than 100M/h: Trend of the room left to map: -300.0 MiB/h over all 60 reports across 59 min (95%: -300.0 MiB to -300.0 MiB)" "" \
  --fail-trend=100M/h --writer='pid=([0-9]+)' writers.log
behind_first="tarquellon-read: the times go back: report 2 (behind.log:4) at 2026-12-18T10:00:30Z, after report 1 (behind.log:1) at 2026-12-18T10:10:00Z (the first time they do)"
damaged "two writers, one clock behind: cannot tell as one series" 2 \
  "${behind_first}
tarquellon-read: --fail-trend=100M/h: the times go back 50 times: more than one writer? --writer=REGEX judges each on its own" "" \
  --fail-trend=100M/h behind.log
damaged "two writers, one clock behind, --writer: each loses fast" 1 \
  "${behind_first}
tarquellon-read: writer 111: room left to map lost faster than 100M/h: Trend of the room left to map: -300.0 MiB/h over all 50 reports across 49 min (95%: -300.0 MiB to -300.0 MiB)
tarquellon-read: writer 222: room left to map lost faster than 100M/h: Trend of the room left to map: -300.0 MiB/h over all 50 reports across 49 min (95%: -300.0 MiB to -300.0 MiB)" "" \
  --fail-trend=100M/h --writer='pid=([0-9]+)' behind.log

# The same two writers without times: a rate a report is each writer's
# own, 5 MiB a report, not 2.5 a report of the log.
for ((i = 0; i < 60; i++)); do
  report "" $((2000 - 5 * i)) pid=111
  report "" $((1000 - 5 * i)) pid=222
done >writers-untimed.log
damaged "two writers without times, --writer: each loses 5 MiB a report of its own" 1 \
  "tarquellon-read: writer 111: room left to map lost faster than 3M/report: Trend of the room left to map: -5.00 MiB/report over all 60 reports (95%: -5.00 MiB to -5.00 MiB)
tarquellon-read: writer 222: room left to map lost faster than 3M/report: Trend of the room left to map: -5.00 MiB/report over all 60 reports (95%: -5.00 MiB to -5.00 MiB)" "" \
  --fail-trend=3M/report --writer='pid=([0-9]+)' writers-untimed.log

# --- Flat runs of three, four and five timed reports: fewer than five
# points are never a pass.
for count in 3 4 5; do
  for ((i = 0; i < count; i++)); do report "$(minute "${i}")" 1500; done >"flat${count}.log"
done
damaged "three timed reports of a flat run" 2 \
  "tarquellon-read: --fail-trend=100M/h: too few reports to judge the trend by: Trend of the room left to map: no clear trend over all 3 reports across 2 min (0.00 MiB/h, 95%: 0.00 MiB to 0.00 MiB)" "" \
  --fail-trend=100M/h flat3.log
damaged "four timed reports of a flat run" 2 \
  "tarquellon-read: --fail-trend=100M/h: too few reports to judge the trend by: Trend of the room left to map: no clear trend over all 4 reports across 3 min (0.00 MiB/h, 95%: 0.00 MiB to 0.00 MiB)" "" \
  --fail-trend=100M/h flat4.log
damaged "five timed reports of a flat run pass" 0 "" \
  "Trend of the room left to map: no clear trend over all 5 reports across 4 min (0.00 MiB/h, 95%: 0.00 MiB to 0.00 MiB)" \
  --fail-trend=100M/h flat5.log

# --- Noise that reaches past the rate: room falls 60 MiB an hour, give or
# take 320 MiB. The median is within 100M/h, the interval is not; it is
# within 1G/h.
for ((i = 0; i < 60; i++)); do
  report "$(minute "${i}")" $((1500 - i + (i * 37 % 17 - 8) * 40))
done >noisy.log
damaged "noise past the rate: cannot tell" 2 \
  "tarquellon-read: --fail-trend=100M/h: cannot tell: the 95% interval reaches a loss faster than the rate: Trend of the room left to map: no clear trend over all 60 reports across 59 min (-60.00 MiB/h, 95%: -278.2 MiB to 195.3 MiB)" "" \
  --fail-trend=100M/h noisy.log
damaged "noise well within 1G/h passes" 0 "" \
  "Trend of the room left to map: no clear trend over all 60 reports across 59 min (-60.00 MiB/h, 95%: -278.2 MiB to 195.3 MiB)" \
  --fail-trend=1G/h noisy.log
# A loss of 300 MiB/h, give or take 640 MiB: past the rate, but the
# interval reaches 0.
for ((i = 0; i < 60; i++)); do
  report "$(minute "${i}")" $((1500 - 5 * i + (i * 37 % 17 - 8) * 80))
done >noisy-loss.log
damaged "a loss past the rate whose interval reaches 0: cannot tell" 2 \
  "tarquellon-read: --fail-trend=100M/h: cannot tell: lost faster than the rate, but the 95% interval reaches 0: Trend of the room left to map: no clear trend over all 60 reports across 59 min (-300.0 MiB/h, 95%: -736.4 MiB to 210.6 MiB)" "" \
  --fail-trend=100M/h noisy-loss.log

# --- A run that fell from 2574 MiB to 232 MiB over three days, one report
# each 10 minutes, then flat for its last hour: by default the trend
# weighs the whole run; --window the part asked for.
for ((i = 0; i <= 432; i++)); do
  report "$(printf '2026-12-%02dT%02d:%02d:00Z' $((15 + i / 144)) $((i % 144 / 6)) $((i % 6 * 10)))" \
    $((i < 426 ? 2574 - i * 2342 / 426 : 232))
done >days.log
damaged "a fall over three days, flat in the last hour" 1 \
  "tarquellon-read: room left to map lost faster than 10M/d: Trend of the room left to map: -32.99 MiB/h over all 433 reports across 3 d (95%: -33.00 MiB to -32.99 MiB)" "" \
  --fail-trend=10M/d days.log
damaged "a fall over three days, --window=1h: the flat hour" 0 "" \
  "Trend of the room left to map: no clear trend over the last 1 h's 7 reports across 1 h (0.00 MiB/h, 95%: 0.00 MiB to 0.00 MiB)" \
  --fail-trend=10M/d --window=1h days.log
damaged "a fall over three days, --window=2h: the fall's end" 1 \
  "tarquellon-read: room left to map lost faster than 10M/d: Trend of the room left to map: -16.65 MiB/h over the last 2 h's 13 reports across 2 h (95%: -26.40 MiB to -7.20 MiB)" "" \
  --fail-trend=10M/d --window=2h days.log

# --- Rotated logs named newest first, as a glob lists them: 18 reports a
# minute apart losing 5 MiB each, six a file, with times and without.
# rotate BASE STAMPED: BASE.2.gz (the oldest), BASE.1 and BASE.
rotate() {
  local file first i stamp
  for file in "$1.2" "$1.1" "$1"; do
    case ${file} in *.2) first=0 ;; *.1) first=6 ;; *) first=12 ;; esac
    for ((i = first; i < first + 6; i++)); do
      stamp=""
      (($2)) && stamp=$(minute "${i}")
      report "${stamp}" $((2000 - 5 * i))
    done >"${file}"
  done
  gzip -f "$1.2"
}
rotate timed.log 1
rotate untimed.log 0
damaged "rotated files named newest first, with times" 1 \
  "tarquellon-read: rotated files read oldest first, as logrotate names them: timed.log.2.gz, timed.log.1, timed.log
tarquellon-read: room left to map lost faster than 1M/report: Trend of the room left to map: -5.00 MiB/report over all 18 reports across 17 min (95%: -5.00 MiB to -5.00 MiB)" \
  "Largest block, first to last: 2000 MiB (report 1) to 1915 MiB (report 18), 85.00 MiB less" \
  --fail-trend=1M/report timed.log timed.log.1 timed.log.2.gz
damaged "rotated files named newest first, without times" 1 \
  "tarquellon-read: rotated files read oldest first, as logrotate names them: untimed.log.2.gz, untimed.log.1, untimed.log
tarquellon-read: room left to map lost faster than 1M/report: Trend of the room left to map: -5.00 MiB/report over all 18 reports (95%: -5.00 MiB to -5.00 MiB)" \
  "Largest block, first to last: 2000 MiB (report 1) to 1915 MiB (report 18), 85.00 MiB less" \
  --fail-trend=1M/report untimed.log untimed.log.1 untimed.log.2.gz

# --- A baseline of one, two and three runs a side (make_runs.cc: an hour's
# reports each; the candidate's room 21% below the baseline's, its trend
# 400% worse; the near candidate within 1% of it): too few runs to test a
# change is never a pass, whichever side of the percent it is on.
"${runner[@]}" "${make_runs}" 2000 100 2 5 1 base1.log base2.log base3.log &&
  "${runner[@]}" "${make_runs}" 2000 500 2 5 11 slow1.log slow2.log slow3.log &&
  "${runner[@]}" "${make_runs}" 2000 100 2 5 21 near1.log near2.log ||
  fail "make_runs"
too_few() {
  printf '%s\n' "tarquellon-read: --fail-regression=10%: the lowest room is worse than the baseline's by more than 10% ($1), but the runs are too few to tell it from noise ($4 and $4; a side needs 4)" \
    "tarquellon-read: --fail-regression=10%: the room at the end is worse than the baseline's by more than 10% ($2), but the runs are too few to tell it from noise ($4 and $4; a side needs 4)" \
    "tarquellon-read: --fail-regression=10%: the trend is worse than the baseline's by more than 10% ($3), but the runs are too few to tell it from noise ($4 and $4; a side needs 4)"
}
damaged "a baseline of one run a side" 2 \
  "$(too_few '1902.000 MiB -> 1499.000 MiB' '1904.000 MiB -> 1499.000 MiB' '' 1 | head -n 2)
tarquellon-read: the trend is worse than the baseline's by 400.9% (more than 10%): -100.0 MiB/h -> -500.9 MiB/h, 95% intervals apart" "" \
  --baseline=base1.log --fail-regression=10 slow1.log
damaged "a baseline of two runs a side" 2 \
  "$(too_few '1899.500 MiB -> 1497.000 MiB' '1900.500 MiB -> 1497.000 MiB' '-101.3 MiB/h -> -500.9 MiB/h' 2)" \
  "  lowest room: 1899.500 MiB -> 1497.000 MiB (-21.2%), ~ (too few runs); runs 2 and 2" \
  --baseline=base1.log --baseline=base2.log --fail-regression=10 slow1.log slow2.log
damaged "a baseline of three runs a side" 2 \
  "$(too_few '1897.000 MiB -> 1499.000 MiB' '1897.000 MiB -> 1499.000 MiB' '-101.8 MiB/h -> -500.9 MiB/h' 3)" "" \
  --baseline=base1.log --baseline=base2.log --baseline=base3.log --fail-regression=10 \
  slow1.log slow2.log slow3.log
damaged "a baseline of one run a side, the candidate near it" 2 \
  "tarquellon-read: --fail-regression=10%: the lowest room is worse than the baseline's by no more than 10% (1902.000 MiB -> 1897.000 MiB), but the runs are too few to tell it from noise (1 and 1; a side needs 4)
tarquellon-read: --fail-regression=10%: the room at the end is worse than the baseline's by no more than 10% (1904.000 MiB -> 1897.000 MiB), but the runs are too few to tell it from noise (1 and 1; a side needs 4)" \
  "  trend: -100.0 MiB/h -> -99.61 MiB/h (+0.4%), ~ (95% intervals overlap); runs 1 and 1" \
  --baseline=base1.log --fail-regression=10 near1.log
damaged "a baseline of two runs a side, the candidate near it" 2 \
  "tarquellon-read: --fail-regression=10%: the lowest room is worse than the baseline's by no more than 10% (1899.500 MiB -> 1897.500 MiB), but the runs are too few to tell it from noise (2 and 2; a side needs 4)
tarquellon-read: --fail-regression=10%: the room at the end is worse than the baseline's by no more than 10% (1900.500 MiB -> 1899.000 MiB), but the runs are too few to tell it from noise (2 and 2; a side needs 4)
tarquellon-read: --fail-regression=10%: the trend is no worse than the baseline's (-101.3 MiB/h -> -100.6 MiB/h), but the runs are too few to tell it from noise (2 and 2; a side needs 4)" \
  "  lowest room: 1899.500 MiB -> 1897.500 MiB (-0.1%), ~ (too few runs); runs 2 and 2" \
  --baseline=base1.log --baseline=base2.log --fail-regression=10 near1.log near2.log

# --- Region lines with a word misspelt inside a report: one among whole
# ones damages its report; with every region line so mangled, the report
# is damaged, not whole with no region. Lines an application writes with
# the word, but not a region's figures, are harmless inside a report and
# out.
second='  1024.000Mb available from 0x40000000 to 0x80000000'
# one_report LINE...: a report of those lines.
one_report() {
  printf '%s\n' "${opening}" "$@" "${closing}"
}
one_damaged() {
  printf '%s\n' "$1:$2: not a region line as the report prints it: $3" \
    "tarquellon-read: 1 report not whole: $1:1 damaged"
}
n=0
for word in 'available form' 'avaliable from' 'available fro' 'avai1able from' 'avai,able from' $'ava\xE9lable from'; do
  n=$((n + 1))
  mangled="  100.000Mb ${word} 0x10000000 to 0x16400000"
  shown=${mangled//$'\xE9'/\\xE9}
  one_report "${mangled}" "${second}" >"misspelt${n}.log"
  damaged "a region line misspelt '${shown}', beside a whole one" 2 \
    "$(one_damaged "misspelt${n}.log" 2 "${shown}")" "" "misspelt${n}.log"
  one_report "${mangled}" "${second//available from/${word}}" >"all-misspelt${n}.log"
  damaged "every region line misspelt '${shown}'" 2 \
    "all-misspelt${n}.log:2: not a region line as the report prints it: ${shown}
all-misspelt${n}.log:3: not a region line as the report prints it: ${second//available from/${word//$'\xE9'/\\xE9}}
tarquellon-read: 1 report not whole: all-misspelt${n}.log:1 damaged" \
    "" "all-misspelt${n}.log"
done
{
  echo 'update available from mirror 3 to 0x10'
  one_report "$(region 100)" 'update available from mirror 3 to 0x10' "${second}"
} >harmless.log
damaged "an application's line with the word, inside a report and out" 0 "" "" harmless.log

# --- Two region lines run together on one line: a lost line end, a CRI
# "P" record never closed, a Docker record that lost its "\n"; and a
# region line run into the next report's opening line.
one_report "$(region 100)${second}" >joined.log
stamp=2026-12-18T10:00:00.000000001Z
{
  printf '%s stdout F %s\n' "${stamp}" "${opening}"
  printf '%s stdout P %s\n' "${stamp}" "$(region 100)"
  printf '%s stdout F %s\n' "${stamp}" "${second}" "${stamp}" "${closing}"
} >cri-open.log
# docker TEXT [NEWLINE]: a record of Docker's json-file driver.
docker() {
  printf '{"log":"%s%s","stream":"stdout","time":"%s"}\n' "$1" "${2-\\n}" "${stamp}"
}
{
  docker "${opening}"
  docker "$(region 100)" ''
  docker "${second}"
  docker "${closing}"
} >docker-joined.log
{
  report "" 100
  printf '%s%s\n' "$(region 100)" "${opening}"
  printf '%s\n' "${second}" "${closing}"
} >into-opening.log
two_regions="not a region line as the report prints it:   100.000Mb available from 0x10000000 to 0x16400000  1024.000Mb ..."
damaged "two region lines on one line" 2 \
  "joined.log:2: ${two_regions}
tarquellon-read: 1 report not whole: joined.log:1 damaged" "" joined.log
# The CRI and Docker records' line is the one the joined text ends on.
damaged "a CRI P record never closed" 2 \
  "cri-open.log:3: ${two_regions}
tarquellon-read: 1 report not whole: cri-open.log:1 damaged" "" cri-open.log
damaged "a Docker record that lost its line end" 2 \
  "docker-joined.log:3: ${two_regions}
tarquellon-read: 1 report not whole: docker-joined.log:1 damaged" "" docker-joined.log
damaged "a region line run into the next report's opening line" 2 \
  "into-opening.log:4: not the opening line as the report prints it:   100.000Mb available from 0x10000000 to 0x16400000Checking for ...
tarquellon-read: 1 report not whole: into-opening.log:4 damaged" "" into-opening.log

# --- Closing lines almost right, each in the closing line's place.
n=0
for almost in 'End of address space checks' 'End of address space check.' 'Checking for free address space... done'; do
  n=$((n + 1))
  printf '%s\n' "${opening}" "$(region 100)" "${almost}" >"almost${n}.log"
  report "" 200 >>"almost${n}.log"
  case ${almost} in
    End*)
      want="almost${n}.log:3: not the closing line as the report prints it: ${almost}
tarquellon-read: 1 report not whole: almost${n}.log:1 damaged"
      ;;
    *)
      want="tarquellon-read: report 1 (almost${n}.log:1) cut off: no closing line before the next report, at line 3
almost${n}.log:3: not the opening line as the report prints it: ${almost}
tarquellon-read: 2 reports not whole: almost${n}.log:1 cut off, almost${n}.log:3 damaged"
      ;;
  esac
  damaged "'${almost}' for the closing line" 2 "${want}" "" "almost${n}.log"
done

# --- A host's alert written after its report's closing line (on standard
# error, after the report on standard output) belongs to that report: the
# limit weighed. Through a pipe, however late it comes, the same: see "a
# late alert through a pipe, as from a file" in read_end_to_end.sh.
{
  report "" 1024
  echo 'tarquellon: alert: The address-space limit (RLIMIT_AS, 195.312Mb) leaves 189.676Mb to map, less than the largest free region (1024.000Mb)'
  report "" 1024
} >late.log
damaged "a host's alert after its report's closing line" 1 \
  "tarquellon-read: report 1 (late.log:1) leaves 189.676 MiB to map under its nearer limit (RLIMIT_AS), below 500.000 MiB" \
  "Least room left to map: 189.7 MiB, report 1 (late.log:1), RLIMIT_AS" \
  --fail-below=500M late.log

finish
