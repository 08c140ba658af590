#!/usr/bin/env bash
# read_runs.sh: tarquellon-read on a farm's logs made here, each file a
# run: the runs' rows and gates, a candidate against a baseline, and the
# runs as JUnit XML (checked by xmllint against junit.xsd) and as GitHub's
# annotations.
# Usage: read_runs.sh --platform=linux|windows READER MAKE_RUNS [RUNNER...]
set -u
schema=$(cd "$(dirname "$0")/../reader/runs" && pwd)/junit.xsd
source "$(dirname "$0")/test_harness.sh"
reader_arguments 2 "$@"
make_runs=${program}
cd "${work}" || exit 1

# The runs, an hour's reports each, one a minute (make_runs.cc: the same
# bytes on every machine), give or take 2 MiB/h from run to run and 5 MiB
# from report to report: release runs losing 100 MiB/h, slow ones 500 (their
# room 21% below the release runs' at the end, their trend 400% worse: far
# past a 10% gate) and near ones 100 again (within a few % of the release
# runs on every figure: far inside it).
# make_runs START LOSS SEED FILE...: those runs, the Nth with seed SEED + N.
make_runs() {
  "${runner[@]}" "${make_runs}" "$1" "$2" 2 5 "$3" "${@:4}" ||
    fail "make_runs $*"
}
make_runs 2000 100 1 release{1..4}.log
make_runs 2000 500 11 slow{1..4}.log
make_runs 2000 100 21 near{1..4}.log
# Two flat runs, the second far below: over both the room falls.
make_runs 2000 0 31 flat_high.log
make_runs 1000 0 32 flat_low.log

case_name="a row for each run, each with its own trend"
read_log --fail-trend=1M/report flat_high.log flat_low.log
[[ ${status} == 1 ]] || fail "without --runs: status ${status}, not 1"
read_log --runs --fail-trend=1M/report flat_high.log flat_low.log
[[ ${status} == 0 ]] || fail "status ${status}, not 0: $(cat err)"
grep -qE '^ +1 +61 +61  .* pass +flat_high\.log$' out &&
  grep -qE '^ +2 +61 +61  .* pass +flat_low\.log$' out ||
  fail "the runs' rows:"$'\n'"$(cat out)"
! grep -q 'Checking\|Lowest' out || fail "the report rows are shown too"
read_log --runs --fail-trend=200M/h release1.log slow1.log
[[ ${status} == 1 ]] || fail "status ${status}, not 1"
grep -qE ' fail +slow1\.log$' out && grep -qE ' pass +release1\.log$' out ||
  fail "the verdicts:"$'\n'"$(cat out)"
grep -qE '^ +2 +61 +61  .*  -[0-9.]+ MiB/h \(-[0-9.]+ MiB to -[0-9.]+ MiB\) +- +fail +slow1\.log$' out ||
  fail "the trend's cell:"$'\n'"$(cat out)"
grep -q '^tarquellon-read: slow1.log: room left to map lost faster than 200M/h: Trend of the room left to map: -' err ||
  fail "the gate's line: $(cat err)"
# Each run's times are its own: the second's do not go back from the first's.
! grep -q 'the times go back' err || fail "$(cat err)"
# One file named twice, by one name or another, is one run.
read_log --runs release1.log slow1.log release1.log ./slow1.log
[[ $(grep -cE ' (pass|fail) +' out) == 2 ]] &&
  grep -qx 'tarquellon-read: release1.log is release1.log named again: read once, as one run' err &&
  grep -qx 'tarquellon-read: ./slow1.log is slow1.log named again: read once, as one run' err ||
  fail "a file named twice:"$'\n'"$(cat out err)"
read_log --runs --format=json release1.log slow1.log
[[ $(grep -c '^{"run":true,"file":"' out) == 2 && $(wc -l <out) == 2 ]] ||
  fail "JSON: $(cat out)"
read_log --runs --format=csv release1.log slow1.log
[[ $(head -1 out) == file,read,reports,whole,lowest_room,* && $(wc -l <out) == 3 ]] ||
  fail "CSV: $(cat out)"
end_case

case_name="a candidate against its baseline"
baseline=(--baseline=release1.log --baseline=release2.log
  --baseline=release3.log --baseline=release4.log)
# Each figure worse by more than 5% whatever awk's random numbers: the
# lowest room by about 10%.
read_log "${baseline[@]}" --fail-regression=5 --junit=compared.xml \
  slow1.log slow2.log slow3.log slow4.log
[[ ${status} == 1 ]] || fail "losing 500 MiB/h: status ${status}, not 1"
xmllint --noout --schema "${schema}" compared.xml 2>/dev/null &&
  [[ $(xmllint --xpath 'count(//testcase[@name="against the baseline"]/failure)' compared.xml) == 3 ]] ||
  fail "the regressions in JUnit XML: $(cat compared.xml)"
grep -qE '^  trend: -[0-9.]+ MiB/h -> -[0-9.]+ MiB/h \(-[0-9.]+%\), p=0\.029; runs 4 and 4$' out ||
  fail "the trend's row:"$'\n'"$(cat out)"
grep -q "^tarquellon-read: the trend is worse than the baseline's by [0-9.]*% (more than 5%): " err ||
  fail "the gate: $(cat err)"
# Too few runs a side to tell the trend's 170% from noise: no pass, and
# said so; more runs never weaken the gate.
for runs in 2 3; do
  read_log "${baseline[@]:0:runs}" --fail-regression=10 --junit=few.xml \
    $(printf 'slow%d.log ' $(seq "${runs}"))
  [[ ${status} == 2 ]] &&
    grep -q "^tarquellon-read: --fail-regression=10%: the trend is worse than the baseline's by more than 10% (.*), but the runs are too few to tell it from noise (${runs} and ${runs}; a side needs 4)$" err ||
    fail "${runs} runs a side: status ${status}: $(cat err)"
  [[ $(xmllint --xpath 'count(//testcase[@name="against the baseline"]/error)' few.xml) -ge 1 ]] ||
    fail "${runs} runs a side in JUnit XML: $(cat few.xml)"
done
# Losing as much with 1 to 3 runs a side: no evidence either way, so no
# pass, and an error for each figure so judged in JUnit XML (the trend
# with one a side is tested by its intervals); with 4 a side, a pass.
for runs in 1 2 3; do
  read_log "${baseline[@]:0:runs}" --fail-regression=10 --junit=near.xml \
    $(printf 'near%d.log ' $(seq "${runs}"))
  [[ ${status} == 2 ]] &&
    grep -q "^tarquellon-read: --fail-regression=10%: the lowest room is .*, but the runs are too few to tell it from noise (${runs} and ${runs}; a side needs 4)$" err ||
    fail "losing as much, ${runs} runs a side: status ${status}: $(cat err)"
  errors=$((runs == 1 ? 2 : 3))
  [[ $(xmllint --xpath 'count(//testcase[@name="against the baseline"]/error)' near.xml) == "${errors}" &&
    $(xmllint --xpath 'count(//testcase[@name="against the baseline"]/failure)' near.xml) == 0 ]] ||
    fail "losing as much, ${runs} runs a side, in JUnit XML: $(cat near.xml)"
done
read_log "${baseline[@]}" --fail-regression=10 near1.log near2.log near3.log near4.log
[[ ${status} == 0 ]] || fail "losing as much: status ${status}, not 0: $(cat err)"
grep -qE '^  trend: .*, ~ \(p=0\.[0-9]+\); runs 4 and 4$' out ||
  fail "noise is not ~:"$'\n'"$(cat out)"
read_log --baseline=release1.log --baseline=./release1.log --format=json slow1.log
grep -q '"figure":"trend".*"baseline_runs":1,"candidate_runs":1' out ||
  fail "a baseline named twice: $(cat out)"
grep -q '"figure":"trend".*"test":"intervals".*"noise":false' out ||
  fail "one a side: $(cat out)"
read_log --baseline=missing.log slow1.log
[[ ${status} == 2 ]] || fail "a baseline not read: status ${status}, not 2"
end_case

case_name="JUnit XML"
# A name with markup in it that Windows takes too.
cp slow1.log "odd & 'name'.log"
read_log --runs --fail-trend=200M/h --junit=results.xml release1.log \
  "odd & 'name'.log" missing.log
[[ ${status} == 2 ]] || fail "status ${status}, not 2"
xmllint --noout --schema "${schema}" results.xml 2>xmllint.err ||
  fail "not valid: $(cat xmllint.err)"
[[ $(grep -c '<testcase ' results.xml) == 3 ]] || fail "$(cat results.xml)"
message=$(xmllint --xpath 'string(//testcase[2]/failure/@message)' results.xml 2>/dev/null)
[[ $(xmllint --xpath 'string(//testcase[2]/@name)' results.xml 2>/dev/null) == "odd & 'name'.log" ]] ||
  fail "the case's name: $(cat results.xml)"
grep -qxF "tarquellon-read: ${message}" err ||
  fail "the failure's message is not the gate's line: '${message}'"
xmllint --xpath '//testcase[@name="missing.log"]/error' results.xml >/dev/null 2>&1 ||
  fail "no error for the run not read"
# The schema turns away what is not test results.
printf '<testsuites><failure/></testsuites>\n' >bad.xml
! xmllint --noout --schema "${schema}" bad.xml 2>/dev/null ||
  fail "the schema takes a failure outside a test case"
# Written again over itself; never over a log.
read_log --runs --junit=results.xml release1.log
[[ ${status} == 0 && $(grep -c '<testcase ' results.xml) == 1 ]] ||
  fail "not replaced: status ${status}"
cp release2.log kept.log
read_log --runs --junit=kept.log release1.log
[[ ${status} == 2 ]] && cmp -s kept.log release2.log &&
  grep -q 'kept.log exists and is not a JUnit report' err ||
  fail "written over a log: status ${status}: $(cat err)"
read_log --junit=results.xml release1.log
[[ ${status} == 2 ]] && grep -q 'give --runs or --baseline' err ||
  fail "--junit without runs: status ${status}"
end_case

case_name="GitHub's annotations"
# A name Windows takes too: a colon is escaped as the comma is (the unit
# tests), but is no file name there.
cp slow1.log 'a,b%c.log'
export GITHUB_ACTIONS=true
read_log --runs --fail-trend=200M/h release1.log 'a,b%c.log'
[[ ${status} == 1 ]] || fail "status ${status}, not 1"
grep -qE '^::error file=a%2Cb%25c\.log,line=181::a,b%25c\.log: room left to map lost faster than 200M/h: .*\(95%25: ' err ||
  fail "no annotation: $(cat err)"
[[ $(grep -c '^::' err) == 1 ]] || fail "$(grep '^::' err)"
# Without --runs too, the whole read's gates; a report numbered within its
# file where the files are runs.
read_log --fail-trend=200M/h 'a,b%c.log'
[[ ${status} == 1 ]] &&
  grep -qE '^::error file=a%2Cb%25c\.log,line=181::room left to map lost faster than 200M/h: ' err ||
  fail "no annotation without --runs: $(cat err)"
read_log --runs --fail-below=1800M release1.log 'a,b%c.log'
below=$(sed -nE 's/^tarquellon-read: report ([0-9]+) \(a,b%c\.log:([0-9]+)\) has a largest free region .*/\1 \2/p' err)
[[ ${status} == 1 && -n ${below} && ${below% *} == $(((${below#* } - 1) / 3 + 1)) ]] &&
  grep -qE "^::error file=a%2Cb%25c\\.log,line=${below#* }::report ${below% *} \\(a,b%25c\\.log:${below#* }\\) has a largest free region" err ||
  fail "a report numbered within its file: $(cat err)"
export GITHUB_ACTIONS=false
read_log --runs --fail-trend=200M/h release1.log 'a,b%c.log'
[[ ${status} == 1 ]] && ! grep -q '^::' err || fail "annotated outside Actions"
unset GITHUB_ACTIONS
end_case

# steady_run FILE START_MIB LOSS_MIB_PER_H [STAMP]: an hour's reports, one a
# minute from 10:00, losing LOSS an hour with a wobble of a few MiB that
# is the same for every run; no times where STAMP is "none".
steady_run() {
  local minute mib stamp
  for ((minute = 0; minute < 60; minute++)); do
    mib=$(($2 - $3 * minute / 60 + minute * 7 % 5))
    stamp=$(printf '2026-12-18T10:%02d:00Z' "${minute}")
    [[ ${4:-} == none ]] && stamp=app:
    printf '%s Checking for free address space...\n' "${stamp}"
    printf '%s   %d.000Mb available from 0x10000000 to 0x%08X\n' "${stamp}" "${mib}" $((0x10000000 + mib * 0x100000))
    printf '%s End of address space check\n' "${stamp}"
  done >"$1"
}

case_name="the status of each outcome"
for i in 1 2 3 4; do
  steady_run "steady${i}.log" $((2000 + i)) 100
  steady_run "steep${i}.log" $((2000 + i)) 300
done
steady=(--baseline=steady1.log --baseline=steady2.log --baseline=steady3.log --baseline=steady4.log)
# A regression of 200% with no gate asked for: shown, not gated.
read_log "${steady[@]}" steep1.log steep2.log steep3.log steep4.log
[[ ${status} == 0 ]] && grep -qE '^  trend: .*\(-[0-9.]+%\), p=0\.029; runs 4 and 4$' out &&
  ! grep -q 'worse than the baseline' err ||
  fail "no --fail-regression: status ${status}: $(cat out err)"
# A gate on a rate in time, over reports without times: not judged.
steady_run untimed.log 2000 300 none
read_log --runs --fail-trend=1M/h untimed.log
[[ ${status} == 2 ]] && grep -q 'not every report has a time' err ||
  fail "unjudged: status ${status}: $(cat err)"
# A baseline with a report cut off: not a baseline to compare with.
cat steady1.log >cut.log
printf 'Checking for free address space...\n' >>cut.log
read_log --baseline=cut.log steady2.log
[[ ${status} == 2 ]] || fail "a baseline not whole: status ${status}: $(cat err)"
# Standard output lost: no test results written as if it was not.
if [[ -w /dev/full ]]; then
  "${runner[@]}" "${reader}" --runs --junit=lost.xml steady1.log >/dev/full 2>err </dev/null
  status=$?
  [[ ${status} == 2 && ! -e lost.xml ]] || fail "/dev/full: status ${status}: $(cat err)"
fi
end_case

finish
