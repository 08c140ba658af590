#!/usr/bin/env bash
# debian_package.sh: makes the build's Debian package and checks it as a
# user gets it: its name and architecture, dependencies that dpkg-shlibdeps
# found and that apt resolves on this machine, lintian finding no error,
# and, installed by dpkg into a throwaway root, both man pages rendering
# without a warning and both programs running from there (under the
# emulator, if any): one whole report, read back as whole.
# Usage: debian_package.sh BUILD_DIR DEB_NAME ARCH LINTIAN [RUNNER...]
set -u
source "$(dirname "$0")/report_lines.sh"
build=$1
deb_name=$2
arch=$3
lintian=$4
shift 4
runner=("$@")
source "$(dirname "$0")/test_harness.sh"

if ! (cd "${build}" && cpack -G DEB -B "${work}/packages" >"${work}/cpack.log" 2>&1); then
  fail "cpack -G DEB failed: $(cat "${work}/cpack.log")"
  finish
fi
deb=${work}/packages/${deb_name}
[[ -f ${deb} ]] || { fail "no ${deb_name}: $(ls "${work}/packages")"; finish; }

case_name=control
[[ $(dpkg-deb -f "${deb}" Architecture) == "${arch}" ]] ||
  fail "architecture $(dpkg-deb -f "${deb}" Architecture), not ${arch}"
depends=$(dpkg-deb -f "${deb}" Depends)
[[ ${depends} == *"libc6 (>= "* && ${depends} == *"libstdc++6 (>= "* && ${depends} == *"zlib1g "* ]] ||
  fail "the dependencies are not the shared libraries': '${depends}'"
# apt resolves them as it would install the package (nothing is changed).
apt-get install --simulate --no-install-recommends "${deb}" >"${work}/apt.log" 2>&1 &&
  grep -q "^Inst tarquellon\(:${arch}\)\? (.*\[${arch}\])" "${work}/apt.log" ||
  fail "apt-get would not install it: $(cat "${work}/apt.log")"
end_case

case_name=lintian
if [[ -n ${lintian} ]]; then
  "${lintian}" --allow-root "${deb}" >"${work}/lintian.log" 2>&1 &&
    ! grep -q '^E: ' "${work}/lintian.log" || fail "$(cat "${work}/lintian.log")"
else
  skip "lintian is not installed"
fi
end_case

case_name=installed
root=${work}/root
mkdir -p "${root}/var/lib/dpkg/info" "${root}/var/lib/dpkg/updates"
touch "${root}/var/lib/dpkg/status" "${root}/var/lib/dpkg/available"
dpkg_root=(dpkg --root="${root}" --log=/dev/null --force-not-root)
if [[ ${arch} != $(dpkg --print-architecture) ]]; then
  "${dpkg_root[@]}" --add-architecture "${arch}"
fi
# Unpacked, not configured: the dependencies live outside this root.
if "${dpkg_root[@]}" --unpack "${deb}" >"${work}/dpkg.log" 2>&1; then
  declare -A described=([tarquellon]="show the free regions" [tarquellon-read]="read logs of free")
  for page in tarquellon tarquellon-read; do
    file=${root}/usr/share/man/man1/${page}.1.gz
    [[ -f ${file} ]] || { fail "no man page ${page}(1)"; continue; }
    MANWIDTH=80 man --warnings -l "${file}" >"${work}/man" 2>"${work}/man.err" ||
      fail "man -l ${page}.1.gz: $(cat "${work}/man.err")"
    [[ ! -s ${work}/man.err ]] || fail "man -l ${page}.1.gz warns: $(cat "${work}/man.err")"
    grep -qE "^ +${page} +- +${described[${page}]// / +}" "${work}/man" ||
      fail "${page}(1) has no NAME line with its description: $(head "${work}/man")"
  done
  grep -q -- '--fires=N' <(man -l "${root}/usr/share/man/man1/tarquellon.1.gz" 2>/dev/null) ||
    fail "tarquellon(1) does not tell the host's options"
  grep -q -- '--fail-below=SIZE' <(man -l "${root}/usr/share/man/man1/tarquellon-read.1.gz" 2>/dev/null) ||
    fail "tarquellon-read(1) does not tell the reader's options"

  (cd / && "${runner[@]}" "${root}/usr/bin/tarquellon" </dev/null >"${work}/out" 2>"${work}/err")
  status=$?
  [[ ${status} == 0 ]] || fail "tarquellon: exit status ${status}: $(cat "${work}/err")"
  problem=$(reports_problem "${work}/out" 1)
  [[ -z ${problem} ]] || fail "tarquellon: ${problem}: $(cat "${work}/out")"
  (cd / && "${runner[@]}" "${root}/usr/bin/tarquellon-read" "${work}/out" >"${work}/read" 2>"${work}/err")
  status=$?
  [[ ${status} == 0 ]] && grep -q ' whole$' "${work}/read" ||
    fail "tarquellon-read: status ${status}: $(cat "${work}/read" "${work}/err")"
else
  fail "dpkg --unpack failed: $(cat "${work}/dpkg.log")"
fi
end_case
finish
