#!/usr/bin/env bash
# read_names.sh: file names that carry line ends, escape sequences and
# characters XML does not allow, through every message and every output:
# none reaches standard error or the table raw, every XML file stays well
# formed, and the metrics hold each as a label's value.
# Usage: read_names.sh --platform=linux|windows READER PROGRAM [RUNNER...]
set -u
schema=$(cd "$(dirname "$0")/../reader/runs" && pwd)/junit.xsd
source "$(dirname "$0")/test_harness.sh"
reader_arguments 2 "$@"
cd "${work}" || exit 1

if [[ ${platform} != linux ]]; then
  skip "Windows takes no such names"
  finish
fi

"${runner[@]}" "${program}" --fires=3 >fixture.log 2>/dev/null </dev/null

# Each: what it is, and the name (printf's escapes), each a log whose
# second report goes back in time and whose last is cut off, so that
# every message that names a place names it.
names=(
  'a line feed|evil\n::error file=x,line=1::FORGED\n.log'
  'a carriage return|cr\r::error::FORGED.log'
  'an ESC sequence|esc\033[2J\033]0;title\007.log'
  'a C1 control|c1\302\233' '31m.log'
  'DEL|del\177.log'
  'U+FFFE and U+FFFF|nonchar\357\277\276\357\277\277.log'
  'U+2028|sep\342\200\250::error::FORGED.log'
  'a right-to-left override|rtl\342\200\256gol.exe'
)
# raw_control FILE: a line of FILE with a control character (but tab), a
# C1 control, or a character that moves the text, in it.
raw_control() {
  LC_ALL=C grep -naP '[\x00-\x08\x0b-\x1f\x7f]|\xc2[\x80-\x9f]|\xe2\x80[\xa8\xa9\xaa-\xae]|\xe2\x81[\xa6-\xa9]' "$1"
}

for row in "${names[@]}"; do
  kind=${row%%|*}
  # shellcheck disable=SC2059 # the name is printf's format
  name=$(printf "${row#*|}")
  case_name="a name with ${kind}"
  rm -rf row && mkdir row && cd row || exit 1
  {
    cat ../fixture.log
    printf '2020-01-01T00:00:00Z Checking for free address space...\n'
    printf '2020-01-01T00:00:00Z   99.000Mb available from 0x10000000 to 0x16300000\n'
  } >"${name}"
  for args in "" "--runs" "--format=csv" "--format=json" "--fail-below=1T" \
    "--runs --fail-below=1T" "--no-such-file-${name}"; do
    # shellcheck disable=SC2086 # the words of args
    GITHUB_ACTIONS=true "${runner[@]}" "${reader}" ${args} --svg=map.svg \
      --html=page.html --summary=sum.csv "${name}" "missing-${name}" >out 2>err </dev/null
    for stream in err out; do
      [[ ${args} == --format=* && ${stream} == out ]] && continue
      if raw_control "${stream}" >/dev/null; then
        fail "${args:-the table}: raw in ${stream}: $(raw_control "${stream}" | cat -v)"
      fi
    done
    # CSV and JSON carry the name as their forms do (a CSV cell may hold a
    # line end).
    forged=(err out)
    [[ ${args} == --format=* ]] && forged=(err)
    ! grep -a '^::error file=x' "${forged[@]}" && ! grep -a '^::error::FORGED' "${forged[@]}" ||
      fail "${args:-the table}: a forged workflow command"
    [[ ${args} == --no-such* || ! -e map.svg ]] || xmllint --noout map.svg 2>/dev/null ||
      fail "${args:-the table}: the picture is not well formed"
  done
  "${runner[@]}" "${reader}" --runs --junit=results.xml "${name}" "missing-${name}" >out 2>err </dev/null
  xmllint --noout --schema "${schema}" results.xml 2>xmllint.err ||
    fail "JUnit: $(cat xmllint.err)"
  # Every line of the metrics a comment or one sample, the name a label's
  # value escaped as the text format asks.
  "${runner[@]}" "${reader}" --runs --metrics=results.prom "${name}" "missing-${name}" >out 2>err </dev/null
  sample='^tarquellon_[a-z_]*{file="([^"\\]|\\.)*"(,gate="[a-z_]*")?} [^ ]+$'
  bad=$(LC_ALL=C grep -naEv "^# (HELP|TYPE) tarquellon_|${sample}" results.prom | cat -v)
  [[ -s results.prom && -z ${bad} ]] || fail "metrics: ${bad}"
  # A file of output named in the message that says it cannot be written.
  "${runner[@]}" "${reader}" --metrics="no-such-folder/${name}" "${name}" >out 2>err </dev/null
  status=$?
  [[ ${status} == 2 && $(wc -l <err) == 1 ]] && grep -q '^tarquellon-read: cannot write no-such-folder/' err &&
    ! raw_control err >/dev/null || fail "an output's name: status ${status}: $(cat -v err)"
  "${runner[@]}" "${reader}" --format=json "${name}" >out 2>err </dev/null
  python3 -c 'import json,sys
for line in open(sys.argv[1], encoding="utf-8"): json.loads(line)' out 2>/dev/null ||
    fail "JSON: $(head -c 300 out | cat -v)"
  cd .. || exit 1
  end_case
done

finish
