#!/usr/bin/env bash
# read_failing_writes.sh: tarquellon-read's output files where the system
# fails them past where a full disk would: a write() that writes nothing,
# a close() that fails, after a good write or after the failed one (whose
# reason is the one told). Each is said with its reason,
# the status is 2 and the old file is kept whole, no temporary left.
# Usage: read_failing_writes.sh PRELOAD READER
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

finish
