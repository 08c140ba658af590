#!/usr/bin/env bash
# source_package.sh: the source package, unpacked where no git repository
# is, holds no .git and no build, and its own ./scripts/test native passes
# there (formatting check, build, every test); its formatting check sees a
# badly formatted file without git; ./scripts/run builds and runs the
# program. The run inside is marked by TARQUELLON_SOURCE_PACKAGE_INNER, and
# skips this test (status 77), which would otherwise start again.
# Usage: source_package.sh BUILD_DIR
set -u
if [[ -n ${TARQUELLON_SOURCE_PACKAGE_INNER:-} ]]; then
  echo "skipped: inside the source package's own test run"
  exit 77
fi
source "$(dirname "$0")/report_lines.sh"
build=$1
source "$(dirname "$0")/test_harness.sh"
export TARQUELLON_SOURCE_PACKAGE_INNER=1 CMAKE_BUILD_PARALLEL_LEVEL=8

if ! (cd "${build}" && cpack --config CPackSourceConfig.cmake -B "${work}/packages" >"${work}/cpack.log" 2>&1); then
  fail "cpack failed: $(cat "${work}/cpack.log")"
  finish
fi
mkdir -p "${work}/unpacked"
tar -xzf "${work}/packages/tarquellon-"*"-source.tar.gz" -C "${work}/unpacked" ||
  { fail "cannot unpack the source package"; finish; }
tree=$(echo "${work}"/unpacked/tarquellon-*-source)
[[ ! -e ${tree}/.git ]] || fail "the source package holds .git"
[[ ! -e ${tree}/build ]] || fail "the source package holds build/"
(cd "${tree}" && git rev-parse --git-dir >/dev/null 2>&1) &&
  fail "the unpacked package is inside a git repository: the test proves nothing"
end_case

case_name="./scripts/test native"
(cd "${tree}" && ./scripts/test native) >"${work}/test.log" 2>&1 ||
  fail "it fails: $(tail -n 40 "${work}/test.log")"
grep -q '^=== formatting' "${work}/test.log" || fail "no formatting check"
grep -q '100% tests passed' "${work}/test.log" || fail "not every test passed: $(tail -n 20 "${work}/test.log")"
[[ $(sed -n '/^=== summary$/,$p' "${work}/test.log") == $'=== summary\nnative: passed' ]] ||
  fail "the summary: $(tail -n 5 "${work}/test.log")"
grep -qE 'source_package \(Skipped\)' "${work}/test.log" ||
  fail "the source package's test was not skipped inside: $(tail -n 20 "${work}/test.log")"
end_case

case_name="the formatting check without git"
printf 'int  badly (  ) {return 0 ;}\n' >"${tree}/module/badly_formatted.cc"
if (cd "${tree}" && ./scripts/test native) >"${work}/format.log" 2>&1; then
  fail "a badly formatted file passed"
fi
grep -q 'badly_formatted.cc' "${work}/format.log" ||
  fail "the check does not name the file: $(tail -n 20 "${work}/format.log")"
# It goes on to the presets, and its summary names the file.
grep -qx 'formatting: failed: \./module/badly_formatted\.cc' "${work}/format.log" &&
  grep -qx 'native: passed' "${work}/format.log" ||
  fail "the summary: $(tail -n 5 "${work}/format.log")"
rm -f "${tree}/module/badly_formatted.cc"
end_case

case_name="./scripts/run"
(cd "${work}" && "${tree}/scripts/run" --fires=1 >"${work}/out" 2>"${work}/err" </dev/null) ||
  fail "it fails: $(cat "${work}/err")"
problem=$(reports_problem "${work}/out" 1)
[[ -z ${problem} ]] || fail "${problem}: $(cat "${work}/out")"
[[ -x ${tree}/build/run/tarquellon-read ]] || fail "no tarquellon-read beside it"
finish
