#!/usr/bin/env bash
# read_time_order.sh: timed logs read out of time order (files named newest
# first or in any other order, a log whose lines go back) are drawn in time
# order by the chart, the picture and the page, as when they are read in
# order, and the summary's and a run's first and last are the earliest and
# latest; untimed logs are drawn and summed up in the order they are read.
# Usage: read_time_order.sh --platform=linux|windows READER [RUNNER...]
set -u
source "$(dirname "$0")/test_harness.sh"
reader_arguments 1 "$@"
cd "${work}" || exit 1

# write_log FILE DAY COUNT [STAMPED]: COUNT reports a minute apart from
# midnight on day DAY of December 2026, each stamped (unless STAMPED is
# "no") and each with a largest block 1 MiB smaller than the one before,
# the first 100 MiB smaller than the day before's.
write_log() {
  local file=$1 day=$2 count=$3 stamped=${4:-yes} i mib stamp
  for ((i = 0; i < count; ++i)); do
    mib=$((3000 - day * 100 - i))
    stamp=""
    if [[ ${stamped} == yes ]]; then
      printf -v stamp '2026-12-%02d %02d:%02d:00 ' "${day}" $((i / 60)) $((i % 60))
    fi
    printf '%sChecking for free address space...\n' "${stamp}"
    printf '%s  %d.000Mb available from 0x20000000 to 0x%08X\n' "${stamp}" \
      "${mib}" $((0x20000000 + mib * 0x100000))
    printf '%sEnd of address space check\n' "${stamp}"
  done >"${file}"
}

# drawn NAME ARGS...: the chart, the picture and the page of the logs ARGS
# in NAME.chart, NAME.svg and NAME.html; the chart without the summary
# after it, the picture without its title (which names the logs) and
# without the reports' numbers (which follow the order read).
drawn() {
  local name=$1
  shift
  read_log --chart "$@"
  sed -n '1,/^ *[0-9T:+-]* to [0-9T:+-]*$/p' out >"${name}.chart"
  read_log --svg=- "$@"
  sed -e '/>Free address space: /d' -e 's/#[0-9]* //g' out >"${name}.svg"
  read_log --html="${name}.html" "$@"
}

# in_time_order NAME: the page's rows and the timeline's points rise in
# time, and so do the rows' labels the picture shows.
in_time_order() {
  local name=$1
  grep -o '"time":"[^"]*"' "${name}.html" >row-times
  [[ -s row-times ]] || fail "${name}: no row has a time"
  LC_ALL=C sort -c row-times 2>/dev/null || fail "${name}: the page's rows go back in time"
  grep -o '"points":\[\[[^]]*\]\(,\[[^]]*\]\)*\]' "${name}.html" |
    grep -o '\[[0-9.e+]*,' | tr -d '[,' >points
  [[ -s points ]] || fail "${name}: no point on the timeline"
  LC_ALL=C sort -c -g points 2>/dev/null || fail "${name}: the timeline goes back in time"
  grep -o '>2026-12-[0-9]* [0-9:]*<' "${name}.svg" >labels
  [[ -s labels ]] || fail "${name}: no label on the picture"
  LC_ALL=C sort -c labels 2>/dev/null || fail "${name}: the picture's rows go back in time"
}

# same_as NAME REFERENCE: the chart and the picture of NAME are those of
# REFERENCE.
same_as() {
  cmp -s "$1.chart" "$2.chart" ||
    fail "the chart: $(diff "$2.chart" "$1.chart" | head -5)"
  cmp -s "$1.svg" "$2.svg" || fail "the picture differs from $2's"
}

for size in 3 400; do
  rm -rf "${size}" && mkdir "${size}" && cd "${size}" || exit 1
  for day in 18 19 20; do write_log "${day}.log" "${day}" "${size}"; done
  cat 19.log 18.log 20.log >back.log
  drawn ordered 18.log 19.log 20.log
  in_time_order ordered
  # Each: its name, then the logs in the order named.
  orders=(
    "newest first|20.log 19.log 18.log"
    "the middle first|19.log 18.log 20.log"
    "the oldest last|19.log 20.log 18.log"
    "a log whose lines go back|back.log"
  )
  for row in "${orders[@]}"; do
    case_name="${size} reports a log, ${row%%|*}"
    # shellcheck disable=SC2086 # the logs' names
    drawn read ${row#*|}
    in_time_order read
    # Fewer reports than rows: each its own row, as in order. More: the
    # rows are stretches of time, and the chart's columns are as in order.
    if ((size == 3)); then
      same_as read ordered
    else
      cmp -s read.chart ordered.chart ||
        fail "the chart: $(diff ordered.chart read.chart | head -5)"
    fi
    end_case
  done
  cd .. || exit 1
done

# The summary's first and last, and a run's, are the earliest and latest
# reports however the logs are named or their lines go: day 18's first
# (1200 MiB) to day 20's last (998 MiB).
case_name="the summary's first to last, timed logs named newest first"
rm -rf ends && mkdir ends && cd ends || exit 1
for day in 18 19 20; do write_log "${day}.log" "${day}" 3; done
cat 19.log 18.log 20.log >back.log
read_log 20.log 19.log 18.log
grep -qx 'Largest block, first to last: 1200 MiB (report 7) to 998.0 MiB (report 3), 202.0 MiB less' out ||
  fail "$(grep 'first to last' out)"
end_case
case_name="a run's first and last, a log whose lines go back"
read_log --runs --format=json back.log
grep -q '"first_room":1258291200,.*"last_room":1046478848' out ||
  fail "$(grep -o '"first_room":[0-9]*,.*"last_room":[0-9]*' out)"
end_case
# Untimed, as read: day 20's first (1000 MiB) to day 18's last (1198 MiB).
case_name="the summary's first to last, untimed logs as read"
for day in 18 20; do write_log "${day}.log" "${day}" 3 no; done
read_log 20.log 18.log
grep -qx 'Largest block, first to last: 1000 MiB (report 1) to 1198 MiB (report 6), 198.0 MiB more' out ||
  fail "$(grep 'first to last' out)"
end_case
cd .. || exit 1

# Without times the reports stay in the order read: the page's first row
# is the first report of the log named first, 1100 MiB (day 19's).
case_name="untimed logs, the later named first"
write_log a.log 18 3 no
write_log b.log 19 3 no
read_log --html=untimed.html b.log a.log
grep -q '"rows":\[{"report":1,"first":1,"count":1,"label":"","time":null,.*"largest":\["0x20000000","0x64C00000"\]' untimed.html ||
  fail "the first row is not b.log's first report: $(grep -o '"rows":.\{200\}' untimed.html)"
if grep -q '"from":' untimed.html; then fail "an untimed row has a stretch of time"; fi
end_case

finish
