#!/usr/bin/env bash
# read_outputs.sh: tarquellon-read's files (--svg, --html, --summary,
# --junit, --metrics) against every target that is not a file of their own: links,
# devices, pipes, folders, its inputs by other names, standard output, each
# other; and a file-size limit.
# Usage: read_outputs.sh --platform=linux|windows READER PROGRAM [RUNNER...]
set -u
source "$(dirname "$0")/test_harness.sh"
reader_arguments 2 "$@"
cd "${work}" || exit 1

"${runner[@]}" "${program}" --fires=3 >fixture.log 2>/dev/null </dev/null
# A log that is not an input, for a link to point at.
"${runner[@]}" "${program}" --fires=1 >other.log 2>/dev/null </dev/null

# snapshot NAME: what is at NAME, a link's target and what it holds, a
# folder's names, a pipe as such.
snapshot() {
  if [[ -L $1 ]]; then
    printf 'link to %s: ' "$(readlink "$1")"
    [[ -f $1 ]] && cksum <"$1"
  elif [[ -p $1 ]]; then
    echo "a pipe"
  elif [[ -d $1 ]]; then
    ls -A "$1"
  elif [[ -e $1 ]]; then
    cksum <"$1"
  else
    echo "none"
  fi
}

# Each option, what it takes besides, and its file's kind as messages say.
options=(
  "--svg|picture|"
  "--html|page|"
  "--summary|summary|"
  "--junit|JUnit report|--runs"
  "--metrics|metrics file|"
)

# Each target: its name, what makes it, where standard output goes, the
# message (a pattern, after "tarquellon-read: "; NAME is the output's
# path), and where it is made on Windows builds too.
targets=(
  "link-to-log|ln -s other.log out|out.txt|out exists and is not a KIND: name another|"
  "link-to-stdout|ln -s /proc/self/fd/1 out|stdout.txt|out is standard output: name another*|"
  "dev-stdout|:|stdout.txt|/dev/stdout is standard output: name another*|"
  "fifo|mkfifo out|out.txt|out exists and is not a KIND: name another|"
  "folder|mkdir out; touch out/inside|out.txt|out exists and is not a KIND: name another|windows"
  "input-by-another-path|mkdir sub|out.txt|OPTION=sub/../in.log would write over the input in.log|windows"
  "hard-link-to-input|ln in.log out|out.txt|OPTION=out would write over the input in.log|"
  "stdout-is-input|:|in.log|in.log is both input and output|"
  "named-twice|:|out.txt|*name the same file: name another|windows"
)

for option_row in "${options[@]}"; do
  IFS='|' read -r option kind extra <<<"${option_row}"
  for target_row in "${targets[@]}"; do
    IFS='|' read -r target make stdout message where <<<"${target_row}"
    case_name="${option} on ${target}"
    if [[ ${platform} == windows && ${where} != windows ]]; then
      skip "Linux's links, devices and descriptors"
      end_case
      continue
    fi
    rm -rf row && mkdir row && cd row || exit 1
    cp ../fixture.log in.log
    cp ../other.log other.log
    eval "${make}"
    [[ -e ${stdout} ]] || : >"${stdout}"
    path=out
    args=("${option}=out")
    case ${target} in
      dev-stdout) path=/dev/stdout args=("${option}=/dev/stdout") ;;
      input-by-another-path) path=sub/../in.log args=("${option}=sub/../in.log") ;;
      stdout-is-input) path=new.out args=("${option}=new.out") ;;
      named-twice)
        # The same file by two paths, for two options.
        [[ ${option} == --html ]] && other=--svg || other=--html
        path=out args=("${option}=out" "${other}=./out")
        ;;
    esac
    before_out=$(snapshot "${path}")
    before_input=$(cksum <in.log)
    before_stdout=$(snapshot "${stdout}")
    # shellcheck disable=SC2086 # the option's extra words
    timeout 60 "${runner[@]}" "${reader}" ${extra} "${args[@]}" in.log >>"${stdout}" 2>err </dev/null
    status=$?
    if [[ ${platform} == windows ]]; then sed -i 's/\r$//' err; fi
    pattern="tarquellon-read: ${message//KIND/${kind}}"
    pattern=${pattern//OPTION/${option}}
    # shellcheck disable=SC2053 # the message is a pattern
    [[ ${status} == 2 && $(head -n 1 err) == ${pattern} ]] ||
      fail "status ${status}: $(cat err)"
    [[ $(snapshot "${path}") == "${before_out}" ]] || fail "${path} was changed: $(snapshot "${path}")"
    [[ $(cksum <in.log) == "${before_input}" ]] || fail "the input was changed"
    [[ $(snapshot "${stdout}") == "${before_stdout}" ]] || fail "standard output got $(snapshot "${stdout}")"
    cmp -s other.log ../other.log || fail "the log a link names was changed"
    leftover=$(find . -name '*.tmp-*')
    [[ -z ${leftover} ]] || fail "left: ${leftover}"
    cd .. || exit 1
    end_case
  done
done

# A link to a file of output, or to none yet: the file it names is
# written, and the link is kept.
case_name="a link is followed, and kept"
if [[ ${platform} == linux ]]; then
  rm -rf row && mkdir -p row/pictures && cd row || exit 1
  ln -s pictures/map.svg map.svg
  ln -s ../row/page.html page.html.link
  for round in new again; do
    read_log --svg=map.svg --html=page.html.link ../fixture.log
    [[ ${status} == 0 && -L map.svg && -L page.html.link && -f pictures/map.svg && -f page.html ]] ||
      fail "${round}: status ${status}: $(cat err; ls -l)"
    [[ $(readlink map.svg) == pictures/map.svg ]] || fail "${round}: the link was changed"
    grep -q '</svg>' pictures/map.svg || fail "${round}: no picture"
  done
  # A loop of links is said as such.
  ln -s loop2 loop1
  ln -s loop1 loop2
  read_log --svg=loop1 ../fixture.log
  [[ ${status} == 2 && $(cat err) == 'tarquellon-read: cannot write loop1: '* ]] || fail "a loop: status ${status}: $(cat err)"
  cd .. || exit 1
else
  skip "Linux's links"
fi
end_case

# Each file is made before anything is read: a folder that is not there
# is said at once, while the input has not ended.
case_name="a path that cannot be written, said before reading"
for option_row in "${options[@]}"; do
  IFS='|' read -r option kind extra <<<"${option_row}"
  # A pipe held open by this shell: the input does not end until it lets
  # it go.
  rm -f held.fifo && mkfifo held.fifo
  exec 7<>held.fifo
  # shellcheck disable=SC2086 # the option's extra words
  timeout 60 "${runner[@]}" "${reader}" ${extra} "${option}=no/such/folder/out" <held.fifo >out 2>err
  status=$?
  exec 7>&-
  sed -i 's/\r$//' err
  [[ ${status} == 2 && $(cat err) == "tarquellon-read: cannot write no/such/folder/out: "* ]] ||
    fail "${option}: status ${status}: $(cat err)"
done
end_case

# Any file that cannot be written makes the status 2, whatever was.
case_name="one file lost, the others written"
read_log --runs --junit=no/such/x.xml --svg=pic.svg fixture.log
[[ ${status} == 2 ]] || fail "before reading: status ${status}: $(cat err)"
# The JUnit report's place taken by a folder while the input is read: its
# rename fails after the picture's is done.
rm -rf lost && mkdir lost && cd lost || exit 1
mkfifo in.fifo
exec 7<>in.fifo
"${runner[@]}" "${reader}" --runs --junit=x.xml --svg=pic.svg - <in.fifo >out 2>err 7>&- &
reading=$!
for _ in $(seq 1 600); do
  compgen -G 'x.xml.tmp-*' >/dev/null && break
  sleep 0.1
done
mkdir x.xml
cat ../fixture.log >&7
exec 7>&-
wait "${reading}"
status=$?
sed -i 's/\r$//' err
[[ ${status} == 2 ]] && grep -q '</svg>' pic.svg && grep -q '^tarquellon-read: cannot write x.xml: ' err ||
  fail "the JUnit report lost: status ${status}: $(cat err)"
cd .. || exit 1
if [[ ${platform} == linux ]]; then
  # The picture is larger than the limit, the JUnit report is not.
  (
    ulimit -f 2
    exec "${runner[@]}" "${reader}" --runs --junit=small.xml --svg=large.svg fixture.log 2>&1 >/dev/null </dev/null
  ) | cat >err
  status=${PIPESTATUS[0]}
  [[ ${status} == 2 && -s small.xml && ! -e large.svg ]] &&
    grep -q '^tarquellon-read: cannot write large.svg: ' err ||
    fail "status ${status}: $(cat err)"
else
  skip "the file size limit is the shell's, on Linux"
fi
end_case

# A file-size limit is a write error, as a full disk is: the signal it
# sends does not end the reader.
case_name="a file-size limit"
if [[ ${platform} == linux ]]; then
  for option_row in "${options[@]}"; do
    IFS='|' read -r option kind extra <<<"${option_row}"
    rm -rf row && mkdir row && cd row || exit 1
    # Its messages go through a pipe, which the limit does not bound.
    (
      ulimit -f 0
      # shellcheck disable=SC2086 # the option's extra words
      exec "${runner[@]}" "${reader}" ${extra} "${option}=out" ../fixture.log 2>&1 >/dev/null </dev/null
    ) | cat >../err
    status=${PIPESTATUS[0]}
    [[ ${status} == 2 && -z $(ls -A) ]] && grep -q '^tarquellon-read: cannot write out: ' ../err ||
      fail "${option}: status ${status}: $(cat ../err; ls -A)"
    cd .. || exit 1
  done
else
  skip "the file size limit is the shell's, on Linux"
fi
end_case

finish
