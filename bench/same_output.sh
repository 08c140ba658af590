#!/usr/bin/env bash
# same_output.sh: tarquellon-read's output, in every form, on a file and
# through a pipe, is the same byte for byte with one thread as with each
# count given, with the same status and standard error, on a log shaped
# like real ones. Prints one line; status 1 where any output differs.
# Usage: same_output.sh [--make=MAKE_LOG] READER LOG THREADS...
# (--make: LOG is first made, 20 MB of it, by MAKE_LOG)
set -uo pipefail
make_log=""
if [[ $1 == --make=* ]]; then
  make_log=${1#--make=}
  shift
fi
reader=$1
log=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "${work}"' EXIT
if [[ -n ${make_log} ]]; then "${make_log}" 20 >"${log}" || exit 1; fi

# run NAME THREADS HOW ARGS...: the reader's output, errors, status and any
# picture or page, in ${work}/NAME.*; HOW is file or pipe.
run() {
  local name=$1 threads=$2 how=$3
  shift 3
  local args=()
  for arg in "$@"; do args+=("${arg//@/${work}/${name}}"); done
  if [[ ${how} == file ]]; then
    "${reader}" --threads="${threads}" "${args[@]}" "${log}" \
      >"${work}/${name}.out" 2>"${work}/${name}.err"
  else
    cat "${log}" | "${reader}" --threads="${threads}" "${args[@]}" \
      >"${work}/${name}.out" 2>"${work}/${name}.err"
  fi
  echo $? >"${work}/${name}.status"
}

forms=("" "--format=csv" "--format=json" "--changes" "--chart" "--fits=64M"
       "--svg=@.svg" "--html=@.html" "--summary=@.csv")
differs=0
compared=0
for form in "${forms[@]}"; do
  for how in file pipe; do
    run one 1 "${how}" ${form:+"${form}"}
    for threads in "$@"; do
      run many "${threads}" "${how}" ${form:+"${form}"}
      for part in out err status svg html csv; do
        [[ -e ${work}/one.${part} || -e ${work}/many.${part} ]] || continue
        if ! cmp -s "${work}/one.${part}" "${work}/many.${part}"; then
          echo "${form:-table}, ${how}, ${threads} threads: ${part} not as with one thread"
          differs=1
        fi
      done
      rm -f "${work}"/many.*
      compared=$((compared + 1))
    done
    rm -f "${work}"/one.*
  done
done
if ((differs == 0)); then
  echo "output with one thread and with $* (every form, file and pipe, ${compared} runs): the same"
fi
exit "${differs}"
