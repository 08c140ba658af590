#!/usr/bin/env bash
# package.sh: installs the build into a fresh prefix, each install component
# alone too, and makes its package, then runs the program from each,
# started from a folder of its own and from /.
# Usage: package.sh BUILD_DIR PROGRAM_FILE_NAME PACKAGE_NAME OBJDUMP [RUNNER...]
set -u
source "$(dirname "$0")/report_lines.sh"
build=$1
program=$2
package_name=$3
objdump=$4
shift 4
runner=("$@")
source "$(dirname "$0")/test_harness.sh"

# runs_from DIR FOLDER: the program in DIR/bin, started in FOLDER, prints
# one whole report and exits 0, and the log reader beside it reads that
# report as whole.
runs_from() {
  local root=$1 folder=$2 status problem
  (cd "${folder}" && "${runner[@]}" "${root}/bin/${program}" >"${work}/out" 2>"${work}/err" </dev/null)
  status=$?
  sed -i 's/\r$//' "${work}/out"
  [[ ${status} == 0 ]] || fail "${root} from ${folder}: exit status ${status}: $(cat "${work}/err")"
  problem=$(reports_problem "${work}/out" 1)
  [[ -z ${problem} ]] || fail "${root} from ${folder}: ${problem}: $(cat "${work}/out")"
  (cd "${folder}" && "${runner[@]}" "${root}/bin/${reader}" "${work}/out" >"${work}/read" 2>"${work}/err")
  status=$?
  sed -i 's/\r$//' "${work}/read"
  [[ ${status} == 0 ]] && grep -q ' whole$' "${work}/read" ||
    fail "${root} from ${folder}: ${reader}: status ${status}: $(cat "${work}/read" "${work}/err")"
}

# holds DIR FILE...: DIR holds each FILE, and nothing else.
holds() {
  local root=$1 want got
  shift
  want=$(printf '%s\n' "$@" | sort)
  got=$(cd "${root}" && find . -type f | sed 's|^\./||' | sort)
  [[ ${got} == "${want}" ]] || fail "${root} holds:"$'\n'"${got}"$'\n'"not:"$'\n'"${want}"
}

# stripped FILE...: no debugging sections are left in any FILE.
stripped() {
  local file
  for file in "$@"; do
    if "${objdump}" -h "${file}" | grep -qE ' \.(debug_|symtab)'; then
      fail "$(basename "${file}") is not stripped"
    fi
  done
}

docs=(share/doc/tarquellon/README.md share/doc/tarquellon/LICENSE)
# The pages the README links to, beside it.
docs+=($(cd "$(dirname "$0")/.." && printf 'share/doc/tarquellon/%s\n' docs/*))
# The CMake package, with the programs' files for the build's type.
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "${build}/CMakeCache.txt")
cmake_package=(lib/cmake/Tarquellon/TarquellonConfig.cmake
  lib/cmake/Tarquellon/TarquellonConfigVersion.cmake
  lib/cmake/Tarquellon/TarquellonTargets.cmake
  "lib/cmake/Tarquellon/TarquellonTargets-${build_type,,}.cmake")
if [[ ${program} == *.exe ]]; then
  reader=tarquellon-read.exe
  programs=("bin/${program}" "bin/${reader}")
  standin=(bin/zq.dll)
else
  reader=tarquellon-read
  programs=("bin/${program}" "bin/${reader}")
  standin=(lib/tarquellon/libzq.so)
  # Made by help2man at build time.
  docs+=(share/man/man1/tarquellon.1.gz share/man/man1/tarquellon-read.1.gz)
fi

cmake --install "${build}" --prefix "${work}/installed" >/dev/null ||
  fail "cmake --install failed"
holds "${work}/installed" "${programs[@]}" "${standin[@]}" "${docs[@]}" "${cmake_package[@]}"
mkdir -p "${work}/elsewhere"
runs_from "${work}/installed" "${work}/elsewhere"
runs_from "${work}/installed" /

# Each component alone holds its own files.
cmake --install "${build}" --prefix "${work}/program" --component program >/dev/null ||
  fail "cmake --install --component program failed"
holds "${work}/program" "${programs[@]}" "${docs[@]}" "${cmake_package[@]}"
cmake --install "${build}" --prefix "${work}/standin" --component standin >/dev/null ||
  fail "cmake --install --component standin failed"
holds "${work}/standin" "${standin[@]}"

if ! (cd "${build}" && cpack -B "${work}/packages" >"${work}/cpack.log" 2>&1); then
  fail "cpack failed: $(cat "${work}/cpack.log")"
else
  archive=$(ls "${work}"/packages/tarquellon-*.tar.gz "${work}"/packages/tarquellon-*.zip 2>/dev/null)
  name=$(basename "${archive}")
  name=${name%.tar.gz}
  name=${name%.zip}
  [[ ${name} == "${package_name}" ]] || fail "the package is ${name}, not ${package_name}"
  mkdir -p "${work}/unpacked"
  (cd "${work}/unpacked" && cmake -E tar xf "${archive}") || fail "cannot unpack ${archive}"
  holds "${work}/unpacked/${name}" "${programs[@]}" "${standin[@]}" "${docs[@]}" "${cmake_package[@]}"
  stripped "${work}/unpacked/${name}/${programs[0]}" "${work}/unpacked/${name}/${programs[1]}" \
    "${work}/unpacked/${name}/${standin[0]}"
  runs_from "${work}/unpacked/${name}" "${work}/elsewhere"
  echo "package: ${name}"
fi

finish
