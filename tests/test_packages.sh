#!/usr/bin/env bash
# test_packages.sh: scripts/test asks for the packages of the presets named
# and of none other: this machine's alone needs no Windows, Arm or 32-bit
# tools, nor dpkg's foreign architectures; each cross target its own.
# Usage: test_packages.sh
set -u
source_dir=$(cd "$(dirname "$0")/.." && pwd)
source "$(dirname "$0")/test_harness.sh"

# wants PRESETS -- PACKAGE...: what scripts/test asks for the presets (one
# word, comma-separated) holds each PACKAGE; "!PATTERN" holds none that
# match it.
wants() {
  local presets=$1 listed wanted
  shift 2
  case_name=${presets}
  listed=$(TARQUELLON_LIST_PACKAGES=1 "${source_dir}/scripts/test" ${presets//,/ } 2>&1) ||
    fail "scripts/test failed: ${listed}"
  for wanted in "$@"; do
    if [[ ${wanted} == '!'* ]]; then
      ! grep -qE "${wanted#!}" <<<"${listed}" ||
        fail "asks for $(grep -E "${wanted#!}" <<<"${listed}" | tr '\n' ' ')"
    else
      grep -qxF "${wanted}" <<<"${listed}" || fail "does not ask for ${wanted}"
    fi
  done
  end_case
}

wants native -- valgrind help2man lintian gcc clang-format \
  '!wine|mingw|qemu|clang$|multilib|arm64|:'
wants linux-i386 -- g++-multilib lib32z1-dev libstdc++6:i386 help2man \
  '!wine|mingw|qemu|clang$|arm64|valgrind'
wants linux-aarch64 -- qemu-user clang zlib1g-dev:arm64 libstdc++6:arm64 help2man \
  '!wine|mingw|multilib|:i386|valgrind'
wants windows-x86_64 -- g++-mingw-w64-x86-64-posix wine64 libz-mingw-w64-dev \
  '!i686|qemu|arm64|multilib|valgrind|help2man|lintian'
wants native,windows-i686 -- valgrind g++-mingw-w64-i686-posix wine32:i386 '!qemu|arm64|x86-64'

case_name="an unknown preset"
TARQUELLON_LIST_PACKAGES=1 "${source_dir}/scripts/test" nowhere >/dev/null 2>&1
status=$?
[[ ${status} == 2 ]] || fail "exit status ${status}, not 2"
end_case
finish
