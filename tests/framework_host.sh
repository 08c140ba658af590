#!/usr/bin/env bash
# framework_host.sh: builds the module against a host library that is not
# our stand-in, as a user of the framework does with its own: the smallest
# host library is built in a tree of its own, the module in another with
# TARQUELLON_HOST_LIBRARY naming it. The program then runs once through:
# one report, and the module's status passed on; and once killed right after
# its firing, by a host that never flushes standard output: the report is in
# the log all the same.
# Usage: framework_host.sh WORK_DIR [TOOLCHAIN_FILE RUNNER]
set -u
source "$(dirname "$0")/report_lines.sh"
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$1
toolchain=${2:-}
runner=()
[[ -n ${3:-} ]] && runner=("$3")
source "$(dirname "$0")/test_harness.sh"
configure=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
[[ -n ${toolchain} ]] && configure+=("-DCMAKE_TOOLCHAIN_FILE=${toolchain}")

rm -rf "${work}"
cmake -S "${source_dir}/tests/framework_host" -B "${work}/host" "${configure[@]}" \
  -DTARQUELLON_SOURCE_DIR="${source_dir}" >/dev/null &&
  cmake --build "${work}/host" >/dev/null || { fail "the host library does not build"; finish; }
library=$(ls "${work}"/host/libzq.so "${work}"/host/libzq.dll.a 2>/dev/null | head -n 1)
[[ -n ${library} ]] || { fail "no host library in ${work}/host"; finish; }

cmake -S "${source_dir}" -B "${work}/module" "${configure[@]}" \
  -DTARQUELLON_HOST_LIBRARY="${library}" -DTARQUELLON_TESTS=OFF >/dev/null &&
  cmake --build "${work}/module" >/dev/null || { fail "the module does not build"; finish; }
if cmake --build "${work}/module" --target help | grep -q standin; then
  fail "the stand-in host is part of the build"
fi
program=${work}/module/tarquellon
if [[ -f ${program}.exe ]]; then
  program=${program}.exe
  cp "${work}/host/zq.dll" "${work}/module/"  # beside the program, as Windows looks for it
  [[ ! -e ${work}/module/standin ]] || fail "the stand-in host was built"
else
  ldd "${program}" | grep -qF "${work}/host/libzq.so" ||
    fail "the program does not load the host library: $(ldd "${program}")"
fi

for flag in "" 1; do
  want=0
  [[ -n ${flag} ]] && want=3
  ZQ_ALLOC_ERROR=${flag} "${runner[@]}" "${program}" </dev/null >"${work}/out" 2>"${work}/err"
  status=$?
  sed -i 's/\r$//' "${work}/out"
  [[ ${status} == "${want}" ]] || fail "ZQ_ALLOC_ERROR='${flag}': exit status ${status}, not ${want}: $(cat "${work}/err")"
  problem=$(reports_problem "${work}/out" 1)
  [[ -z ${problem} ]] || fail "ZQ_ALLOC_ERROR='${flag}': ${problem}: $(cat "${work}/out")"
done

ZQ_DIE_AFTER_FIRING=1 "${runner[@]}" "${program}" </dev/null >"${work}/out" 2>"${work}/err"
status=$?
sed -i 's/\r$//' "${work}/out"
[[ ${status} == 137 ]] || fail "killed after its firing: exit status ${status}, not 137: $(cat "${work}/err")"
problem=$(reports_problem "${work}/out" 1)
[[ -z ${problem} ]] || fail "killed after its firing: ${problem}: $(cat "${work}/out")"
finish
