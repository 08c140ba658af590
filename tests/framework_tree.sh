#!/usr/bin/env bash
# framework_tree.sh: Tarquellon built inside a framework's own tree, against
# the host library that tree builds as a target (tests/framework_tree): the
# stand-in is neither built nor installed, the installed program runs
# against the framework's library from any folder, and a target named
# before it is defined is refused with a message that says so.
# Usage: framework_tree.sh WORK_DIR
set -u
source "$(dirname "$0")/report_lines.sh"
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$1
source "$(dirname "$0")/test_harness.sh"
configure=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  -DTARQUELLON_SOURCE_DIR="${source_dir}")

rm -rf "${work}" && mkdir -p "${work}"
case_name="built against the tree's target"
if cmake -S "${source_dir}/tests/framework_tree" -B "${work}/tree" "${configure[@]}" >"${work}/configure.log" 2>&1 &&
  cmake --build "${work}/tree" --parallel 4 >"${work}/build.log" 2>&1; then
  if cmake --build "${work}/tree" --target help | grep -q standin; then
    fail "the stand-in host is part of the build"
  fi
  cmake --install "${work}/tree" --prefix "${work}/installed" >/dev/null || fail "cmake --install failed"
  found=$(cd "${work}/installed" && find . -name '*zq*' | sort)
  [[ ${found} == ./lib/libzq.so ]] || fail "the install holds host libraries other than the framework's: ${found}"
  mkdir -p "${work}/elsewhere"
  (cd "${work}/elsewhere" && "${work}/installed/bin/tarquellon" </dev/null >"${work}/out" 2>"${work}/err")
  status=$?
  [[ ${status} == 0 ]] || fail "the installed program: exit status ${status}: $(cat "${work}/err")"
  problem=$(reports_problem "${work}/out" 1)
  [[ -z ${problem} ]] || fail "the installed program: ${problem}: $(cat "${work}/out")"
  loaded=$(ldd "${work}/installed/bin/tarquellon" | awk '$1 == "libzq.so" { print $3 }')
  [[ -n ${loaded} && $(realpath "${loaded}") == $(realpath "${work}/installed/lib/libzq.so") ]] ||
    fail "the installed program does not load the framework's library: $(ldd "${work}/installed/bin/tarquellon")"
else
  fail "the tree does not build: $(tail -n 20 "${work}/configure.log" "${work}/build.log" 2>/dev/null)"
fi
end_case

case_name="a target named before it is defined"
if cmake -S "${source_dir}/tests/framework_tree" -B "${work}/early" "${configure[@]}" \
  -DHOST_FIRST=OFF >"${work}/early.log" 2>&1; then
  fail "configured without the host library's target"
fi
# CMake wraps its messages' lines.
message=$(tr -s ' \n' '  ' <"${work}/early.log")
[[ ${message} == *"TARQUELLON_HOST_LIBRARY: zq is neither a target nor a file"* ]] ||
  fail "no message that zq is not a target: ${message}"
[[ ${message} == *"must be defined before Tarquellon is added"* ]] ||
  fail "the message does not say the target must come first: ${message}"
end_case
finish
