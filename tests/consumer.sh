#!/usr/bin/env bash
# consumer.sh: a user's project (tests/consumer) runs the programs as
# tarquellon::tarquellon and tarquellon::tarquellon-read, its soak gate
# passing a log of this machine's reports and failing one that falls below
# its floor (docs/soak.log): once against the build installed into a
# prefix, with find_package, which takes an earlier minor version and
# refuses another major one; and once with the source package taken in by
# FetchContent, where warnings are not errors, as they are in the build of
# the project itself.
# Usage: consumer.sh BUILD_DIR WORK_DIR
set -u
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$1
work=$2
source "$(dirname "$0")/test_harness.sh"
rm -rf "${work}" && mkdir -p "${work}"

# gates TREE PROGRAM_DIR: both tests run the programs in PROGRAM_DIR, and
# the soak gate passes a log of whole reports and fails docs/soak.log.
gates() {
  local tree=$1 programs=$2
  ctest --test-dir "${tree}" -N -V >"${work}/listed" 2>&1
  grep -qF "Test command: ${programs}/tarquellon-read \"--fail-below=200M\" \"soak.log\"" "${work}/listed" ||
    fail "the soak gate does not run ${programs}/tarquellon-read: $(grep 'Test command' "${work}/listed")"
  grep -qF "Test command: ${programs}/tarquellon \"--fires=2\"" "${work}/listed" ||
    fail "the report test does not run ${programs}/tarquellon: $(grep 'Test command' "${work}/listed")"
  "${programs}/tarquellon" --fires=3 >"${tree}/soak.log" 2>/dev/null </dev/null
  ctest --test-dir "${tree}" >"${work}/passing" 2>&1 ||
    fail "the gate fails a log of this machine's reports: $(cat "${work}/passing")"
  cp "${source_dir}/docs/soak.log" "${tree}/soak.log"
  if ctest --test-dir "${tree}" >"${work}/failing" 2>&1; then
    fail "the gate passes docs/soak.log, whose lowest block is 38 MiB"
  fi
  grep -qE '[0-9]+ - soak \(Failed\)' "${work}/failing" && ! grep -q ' - report ' "${work}/failing" ||
    fail "not the soak gate alone failed: $(cat "${work}/failing")"
}

case_name=find_package
prefix=${work}/prefix
if cmake --install "${build}" --prefix "${prefix}" >/dev/null; then
  if cmake -S "${source_dir}/tests/consumer" -B "${work}/found" -G Ninja \
    -DCMAKE_PREFIX_PATH="${prefix}" >"${work}/configure.log" 2>&1; then
    gates "${work}/found" "${prefix}/bin"
  else
    fail "the project does not configure: $(cat "${work}/configure.log")"
  fi
  cmake -S "${source_dir}/tests/consumer" -B "${work}/minor" -G Ninja \
    -DCMAKE_PREFIX_PATH="${prefix}" -DTARQUELLON_VERSION_WANTED=0.0 >"${work}/minor.log" 2>&1 ||
    fail "find_package(Tarquellon 0.0) refused version 0.1: $(cat "${work}/minor.log")"
  if cmake -S "${source_dir}/tests/consumer" -B "${work}/major" -G Ninja \
    -DCMAKE_PREFIX_PATH="${prefix}" -DTARQUELLON_VERSION_WANTED=1.0 >"${work}/major.log" 2>&1; then
    fail "find_package(Tarquellon 1.0) took version 0.1"
  fi
  tr -s ' \n' '  ' <"${work}/major.log" | grep -q 'compatible with requested version "1.0"' ||
    fail "another major version is refused for another reason: $(cat "${work}/major.log")"
else
  fail "cmake --install failed"
fi
end_case

case_name=FetchContent
tree=${work}/fetched
(cd "${build}" && cpack --config CPackSourceConfig.cmake -B "${work}/source" >"${work}/cpack.log" 2>&1) ||
  fail "no source package: $(cat "${work}/cpack.log")"
if cmake -S "${source_dir}/tests/consumer" -B "${tree}" -G Ninja \
  -DTARQUELLON_SOURCE="$(echo "${work}"/source/tarquellon-*-source.tar.gz)" \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"${work}/configure.log" 2>&1 &&
  cmake --build "${tree}" --parallel 4 >"${work}/build.log" 2>&1; then
  gates "${tree}" "${tree}/_deps/tarquellon-build"
  grep -q ' -Wall ' "${tree}/compile_commands.json" ||
    fail "Tarquellon's warnings are not asked for in another project's tree"
  ! grep -q ' -Werror' "${tree}/compile_commands.json" ||
    fail "warnings are errors in another project's tree"
  grep -q ' -Werror ' "${build}/compile_commands.json" ||
    fail "warnings are not errors in the project's own build"
else
  fail "the project does not build: $(tail -n 30 "${work}/configure.log" "${work}/build.log")"
fi
end_case
finish
