#!/usr/bin/env bash
# read_failing_io.sh: tarquellon-read where the system fails it: a log's
# read on the threads that fails in its last block, which the reader finds
# only once the file is read; and its output files failed past where a
# full disk would: a write() that writes nothing,
# a close() that fails, after a good write or after the failed one (whose
# reason is the one told). Each is said with its reason,
# the status is 2 and the old file is kept whole, no temporary left.
# Usage: read_failing_io.sh PRELOAD READER
set -u
preload=$1
reader=$2
source "$(dirname "$0")/test_harness.sh"
cd "${work}" || exit 1

cat >fixture.log <<'LOG'
Checking for free address space...
  1024.000Mb available from 0x10000000 to 0x50000000
End of address space check
LOG
"${reader}" --svg=map.svg fixture.log >/dev/null 2>&1 || fail "no picture to keep"
cp map.svg kept.svg

while read -r mode reason; do
  case_name="a temporary's ${mode} failing"
  TARQUELLON_FAIL_TEMPORARY=${mode} LD_PRELOAD=${preload} \
    "${reader}" --svg=map.svg fixture.log >out 2>err </dev/null
  status=$?
  [[ ${status} == 2 ]] && grep -qxF "tarquellon-read: cannot write map.svg: ${reason}" err ||
    fail "status ${status}: $(cat err)"
  cmp -s map.svg kept.svg || fail "the old picture was changed"
  ls map.svg.tmp-* >/dev/null 2>&1 && fail "a temporary is left"
  end_case
done <<'CASES'
write No space left on device
close Input/output error
write+close No space left on device
CASES

case_name="a read failing, on the threads or not"
# Over 2 MiB, as a file is read on the threads, in blocks of 256 KiB each
# sent to be read once its last 4 KiB are read here; the bytes after the
# last whole block are read here too. A bad byte in the last block's first
# part is found only once the file is read.
for _ in $(seq 1 15); do cat fixture.log fixture.log >twice.log && mv twice.log fixture.log; done
size=$(stat -c %s fixture.log)
((size > 2 << 20)) || fail "only ${size} bytes"
for bad in $((size - 200000)) $((size / 2)) $((size - 10)); do
  TARQUELLON_FAIL_READ_AT=${bad} LD_PRELOAD=${preload} \
    "${reader}" --threads=4 --format=csv fixture.log >out 2>err </dev/null
  status=$?
  [[ ${status} == 2 ]] && grep -qxF "tarquellon-read: cannot read fixture.log: Input/output error" err ||
    fail "byte ${bad} of ${size} bad: status ${status}: $(tail -c 300 err)"
done
end_case

case_name="standard output's writes cut short, interrupted or failing"
# A log of several blocks of rows, each block's written in one gathering
# write on the threads, and copied through a buffer on one thread.
for threads in 1 4; do
  for form in table csv; do
    "${reader}" --threads="${threads}" --format="${form}" fixture.log \
      >whole.out 2>/dev/null </dev/null
    TARQUELLON_FAIL_STDOUT=short LD_PRELOAD=${preload} \
      "${reader}" --threads="${threads}" --format="${form}" fixture.log \
      >short.out 2>err </dev/null
    status=$?
    [[ ${status} == 0 ]] || fail "${threads} threads, ${form}, cut short: status ${status}: $(tail -c 300 err)"
    cmp -s whole.out short.out ||
      fail "${threads} threads, ${form}: the output cut short differs"
    (($(stat -c %s whole.out) > 1000000)) || fail "too little output to cut"
    TARQUELLON_FAIL_STDOUT=eio LD_PRELOAD=${preload} \
      "${reader}" --threads="${threads}" --format="${form}" fixture.log \
      >failed.out 2>err </dev/null
    status=$?
    [[ ${status} == 2 ]] && [[ $(cat err) == "tarquellon-read: cannot write standard output: Input/output error" ]] ||
      fail "${threads} threads, ${form}, failing: status ${status}: $(head -c 300 err)"
  done
done
end_case

finish
