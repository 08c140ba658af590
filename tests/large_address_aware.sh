#!/usr/bin/env bash
# large_address_aware.sh: the 32-bit Windows program carries the
# large-address-aware flag, and its report lists space above 2 GiB with
# whole addresses.
# Usage: large_address_aware.sh OBJDUMP PROGRAM [RUNNER...]
set -u
objdump=$1
program=$2
shift 2
source "$(dirname "$0")/test_harness.sh"
"${objdump}" -p "${program}" | grep -q 'large address aware' ||
  fail "the program does not carry the large-address-aware flag"
report=$("$@" "${program}" </dev/null | tr -d '\r')
# Some free region ends above 0x80000000: eight digits, the first 8 to F.
grep -qE '^  [0-9]+\.[0-9]{3}Mb available from 0x[0-9A-F]{8} to 0x[89A-F][0-9A-F]{7}$' <<<"${report}" ||
  fail "no region listed above 0x80000000:"$'\n'"${report}"
finish
