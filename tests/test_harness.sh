# test_harness.sh: the cases and the tally that the test scripts share.
# Sourced. A script names each case in case_name (or none, to be one case),
# says what is wrong with fail, ends each case with end_case and the script
# with finish, which prints "N passed, M failed" and exits 1 if any failed.
# Its files go in work: a folder removed at exit, unless the script named
# one of its own before sourcing this.
if [[ -z ${work:-} ]]; then
  work=$(mktemp -d)
  trap 'rm -rf "${work}"' EXIT
fi
passed=0
failed=0
case_failed=0
case_name=${case_name:-}

fail() {
  echo "FAIL: ${case_name:+${case_name}: }$*"
  case_failed=1
}

skip() {
  echo "skipped: ${case_name:+${case_name}: }$*"
}

end_case() {
  if ((case_failed)); then ((failed += 1)); else ((passed += 1)); fi
  case_failed=0
}

finish() {
  if ((case_failed || passed + failed == 0)); then end_case; fi
  echo "${passed} passed, ${failed} failed"
  if ((failed > 0)); then exit 1; fi
  exit 0
}
