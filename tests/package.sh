#!/usr/bin/env bash
# package.sh: installs the build into a fresh prefix and makes its package,
# then runs the program from each, started from a folder of its own.
# Usage: package.sh BUILD_DIR PROGRAM_FILE_NAME [RUNNER...]
set -u
source "$(dirname "$0")/report_lines.sh"
build=$1
program=$2
shift 2
runner=("$@")
work=$(mktemp -d)
trap 'rm -rf "${work}"' EXIT
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}
# Under Wine, the build's own prefix: a fresh one would take a while to make.
export WINEPREFIX=${WINEPREFIX:-${build}/wine-prefix}

# runs_from DIR: the program in DIR/bin, started elsewhere, prints one whole
# report and exits 0.
runs_from() {
  local root=$1 status problem
  mkdir -p "${work}/elsewhere"
  (cd "${work}/elsewhere" && "${runner[@]}" "${root}/bin/${program}" >"${work}/out" 2>"${work}/err" </dev/null)
  status=$?
  sed -i 's/\r$//' "${work}/out"
  [[ ${status} == 0 ]] || fail "${root}: exit status ${status}: $(cat "${work}/err")"
  problem=$(reports_problem "${work}/out" 1)
  [[ -z ${problem} ]] || fail "${root}: ${problem}: $(cat "${work}/out")"
  # The log reader beside it reads that report as whole.
  (cd "${work}/elsewhere" && "${runner[@]}" "${root}/bin/${reader}" "${work}/out" >"${work}/read" 2>"${work}/err")
  status=$?
  sed -i 's/\r$//' "${work}/read"
  [[ ${status} == 0 ]] && grep -q ' whole$' "${work}/read" ||
    fail "${root}: ${reader}: status ${status}: $(cat "${work}/read" "${work}/err")"
}

# has_files DIR FILE...: DIR holds each FILE.
has_files() {
  local root=$1 file
  shift
  for file in "$@"; do
    [[ -f ${root}/${file} ]] || fail "${root}: no ${file}"
  done
}

if [[ ${program} == *.exe ]]; then
  reader=tarquellon-read.exe
  files=("bin/${program}" "bin/${reader}" bin/zq.dll)
else
  reader=tarquellon-read
  files=("bin/${program}" "bin/${reader}" lib/libzq.so)
fi
files+=(share/doc/tarquellon/README.md share/doc/tarquellon/LICENSE)

cmake --install "${build}" --prefix "${work}/installed" >/dev/null ||
  fail "cmake --install failed"
has_files "${work}/installed" "${files[@]}"
runs_from "${work}/installed"

if ! (cd "${build}" && cpack -B "${work}/packages" >"${work}/cpack.log" 2>&1); then
  fail "cpack failed: $(cat "${work}/cpack.log")"
else
  archive=$(ls "${work}"/packages/tarquellon-*.tar.gz "${work}"/packages/tarquellon-*.zip 2>/dev/null)
  name=$(basename "${archive}")
  name=${name%.tar.gz}
  name=${name%.zip}
  mkdir -p "${work}/unpacked"
  (cd "${work}/unpacked" && cmake -E tar xf "${archive}") || fail "cannot unpack ${archive}"
  has_files "${work}/unpacked/${name}" "${files[@]}"
  runs_from "${work}/unpacked/${name}"
  echo "package: ${name}"
fi

if ((failed)); then echo "0 passed, 1 failed"; exit 1; fi
echo "1 passed, 0 failed"
