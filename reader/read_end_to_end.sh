#!/usr/bin/env bash
# read_end_to_end.sh: runs tarquellon-read as a user would: on the module's
# own reports, on logs that are not whole, on files it cannot read, and for
# its picture.
# Usage: read_end_to_end.sh --platform=linux|windows READER PROGRAM [RUNNER...]
set -u
platform=${1#--platform=}
reader=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
program=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
shift 3
runner=("$@")
source "$(dirname "$0")/../tests/test_harness.sh"
cd "${work}" || exit 1

# read_log ARGS...: tarquellon-read's output, errors and status in out, err
# and ${status}. Files are named relative to ${work}, as Wine can open them.
read_log() {
  "${runner[@]}" "${reader}" "$@" >out 2>err </dev/null
  status=$?
  if [[ ${platform} == windows ]]; then sed -i 's/\r$//' out err; fi
}

# expect STATUS ROWS: the status, and the rows of the table that are whole.
expect() {
  [[ ${status} == "$1" ]] || fail "status ${status}, not $1: $(cat err)"
  local rows
  rows=$(grep -cE '^ +[0-9]+  .* whole( |$)' out)
  [[ ${rows} == "$2" ]] || fail "${rows} whole rows, not $2:"$'\n'"$(cat out)"
}

case_name="the module's own reports"
"${runner[@]}" "${program}" --fires=3 >module.log 2>/dev/null </dev/null
read_log module.log
expect 0 3
[[ ! -s err ]] || fail "standard error: $(cat err)"
grep -q '^Lowest largest block: ' out || fail "no lowest block line"
end_case

case_name="standard input, and JSON Lines"
"${runner[@]}" "${reader}" --format=json <module.log >out 2>err
status=$?
[[ ${status} == 0 && $(grep -c '"status":"whole"' out) == 3 ]] ||
  fail "status ${status}: $(cat out err)"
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

case_name="a threshold not crossed"
read_log --fail-below=256M --fits=16M fixture.log
expect 0 2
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
grep -q ' cut off  ' out || fail "no row cut off: $(cat out)"
end_case

case_name="a file that is missing, beside one that is not"
read_log no-such.log fixture.log
expect 2 2
grep -q '^tarquellon-read: cannot open no-such.log: ' err || fail "standard error: $(cat err)"
end_case

case_name="a folder"
mkdir -p folder
read_log folder
[[ ${status} == 2 ]] && grep -qE '^tarquellon-read: cannot (open|read) folder: ' err ||
  fail "status ${status}: $(cat err)"
end_case

case_name="empty input"
: >empty.log
read_log empty.log
[[ ${status} == 0 && $(tail -1 out) == "No reports." ]] || fail "status ${status}: $(cat out err)"
end_case

case_name="the command line"
read_log --help
[[ ${status} == 0 && ! -s err ]] && grep -q -- '--fail-below=SIZE' out || fail "--help: status ${status}"
read_log -h
[[ ${status} == 0 ]] && grep -q '^Usage: tarquellon-read' out || fail "-h: status ${status}"
read_log --version
[[ ${status} == 0 && $(cat out) =~ ^tarquellon-read\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version: $(cat out)"
read_log --bogus
[[ ${status} == 2 && ! -s out && $(wc -l <err) == 1 ]] && grep -q -- '--help' err ||
  fail "--bogus: status ${status}: $(cat err)"
read_log --fail-below=lots
[[ ${status} == 2 ]] || fail "--fail-below=lots: status ${status}"
end_case

case_name="standard output on a full device"
if [[ -w /dev/full ]]; then
  "${runner[@]}" "${reader}" fixture.log >/dev/full 2>err
  status=$?
  [[ ${status} == 2 ]] && grep -q 'cannot write standard output' err ||
    fail "status ${status}: $(cat err)"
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
  # rows. 0x19000000 (x=300) is free in the first row only. The 17 MiB at
  # 0xC0000000 spans x=968 to 972.
  green="26 152 80"
  grey="217 217 217"
  [[ $(pixel 488 78) == "${green}" ]] || fail "0x48000000, row 1: $(pixel 488 78)"
  [[ $(pixel 488 94) == "${green}" ]] || fail "0x48000000, row 2: $(pixel 488 94)"
  [[ $(pixel 300 78) == "${green}" ]] || fail "0x19000000, row 1: $(pixel 300 78)"
  [[ $(pixel 300 94) == "${grey}" ]] || fail "0x19000000, row 2: $(pixel 300 94)"
  [[ $(pixel 970 94) == "${green}" ]] || fail "the 17 MiB region: $(pixel 970 94)"
  [[ $(pixel 990 94) == "${grey}" ]] || fail "above the 17 MiB region: $(pixel 990 94)"
else
  skip "rendering it needs rsvg-convert and pngtopnm"
fi
end_case

finish
