#!/usr/bin/env bash
# svg_memory.sh: tarquellon-read --svg and --html keep no more of a longer
# log, nor of a report that lists more regions. One log has 400 reports (a row of the
# picture each) of 300 regions of a 64-bit space; the other four times the
# reports, each layout four times over and each region split in two by a
# page. The second's picture is the first's, within 1 KiB, with at most 256
# free regions drawn a row; on Linux its peak resident memory is the
# first's, within 1 MiB. So is the page's size, within 64 KiB.
# Usage: svg_memory.sh --platform=linux|windows --sanitized=0|1 READER [RUNNER...]
# RUNNER is what runs the reader (Wine's, for Windows), if anything.
set -u
source "$(dirname "$0")/report_lines.sh"
platform=${1#--platform=}
sanitized=${2#--sanitized=}
reader=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
shift 3
runner=("$@")
source "$(dirname "$0")/test_harness.sh"
cd "${work}" || exit 1

# write_log REPEATS PIECES: 400 layouts of 300 regions, each layout as
# REPEATS reports in a row, each region as PIECES regions a page apart.
# Each layout's gaps differ, so that each row joins other regions.
write_log() {
  perl -e '
    my ($repeats, $pieces, $opening, $closing) = @ARGV;
    my $page = 0x1000;
    my $mib = 0x100000;
    for my $layout (1 .. 400) {
      my @lines;
      my $at = 0x555500000000 + $layout * $page;
      for my $i (1 .. 300) {
        my $size = 40 * $mib + (($i * 7919 + $layout * 104729) % 4096) * $page;
        my $half = int($size / 2 / $page) * $page;
        my @parts = $pieces == 1
          ? ([$at, $at + $size])
          : ([$at, $at + $half], [$at + $half + $page, $at + $size]);
        for my $part (@parts) {
          my ($start, $end) = @$part;
          push @lines, sprintf("  %.3fMb available from 0x%08X to 0x%08X\n",
                               ($end - $start) / $mib, $start, $end);
        }
        $at += $size + $mib + (($i * 31 + $layout * 17) % 64) * 64 * $mib;
      }
      print "$opening\n", @lines, "$closing\n" for 1 .. $repeats;
    }' "$1" "$2" "${report_opening}" "${report_closing}"
}

# draw NAME: the picture of NAME.log in NAME.svg; the peak resident memory
# in KiB in NAME.peak, where it can be had. One thread: the blocks that
# several threads hold at once grow with the file up to their bound, and
# would hide the picture's own growth.
draw() {
  local timed=()
  if ((measure)); then timed=(/usr/bin/time -f %M -o "$1.peak"); fi
  "${timed[@]}" "${runner[@]}" "${reader}" --threads=1 --svg="$1.svg" --html="$1.html" "$1.log" \
    >/dev/null 2>"$1.err" </dev/null
  status=$?
  [[ ${status} == 0 && ! -s $1.err ]] ||
    fail "$1.log: status ${status}: $(head -3 "$1.err")"
}

# rows_and_most NAME: the picture's rows, and the most free regions a row
# draws, its legend aside.
rows_and_most() {
  awk '/<g id="legend"/ { exit }
       /fill="#d9d9d9"/ { ++rows; n = 0 }
       /fill="#1a9850"/ { if (++n > most) most = n }
       END { print rows + 0, most + 0 }' "$1.svg"
}

measure=0
if [[ ${platform} != linux ]]; then
  skip "no peak resident memory to be had on ${platform}"
elif ((sanitized)); then
  skip "no peak resident memory to compare under the sanitizers"
elif [[ ! -x /usr/bin/time ]]; then
  skip "no /usr/bin/time"
else
  measure=1
fi

write_log 1 1 >few.log
write_log 4 2 >many.log
draw few
draw many

case_name="the picture"
read -r few_rows few_most < <(rows_and_most few)
read -r many_rows many_most < <(rows_and_most many)
few_size=$(wc -c <few.svg)
many_size=$(wc -c <many.svg)
echo "picture of 400 reports: ${few_size} bytes, ${few_rows} rows, at most ${few_most} regions a row"
echo "picture of 1600 reports: ${many_size} bytes, ${many_rows} rows, at most ${many_most} regions a row"
[[ ${few_rows} == 400 && ${many_rows} == 400 ]] || fail "${few_rows} and ${many_rows} rows, not 400"
((few_most <= 256 && many_most <= 256)) ||
  fail "a row draws ${few_most} or ${many_most} regions, over 256"
((many_size - few_size <= 1024)) ||
  fail "the longer log's picture is $((many_size - few_size)) bytes larger"
end_case

case_name="the page"
few_page=$(wc -c <few.html)
many_page=$(wc -c <many.html)
echo "page of 400 reports: ${few_page} bytes; of 1600: ${many_page} bytes"
# The same 400 rows, each with the report before it; a timeline point more
# for each report up to 1000.
((many_page - few_page <= 65536)) ||
  fail "the longer log's page is $((many_page - few_page)) bytes larger"
end_case

if ((measure)); then
  case_name="peak resident memory"
  few_peak=$(cat few.peak)
  many_peak=$(cat many.peak)
  echo "peak resident memory: ${few_peak} KiB for 400 reports, ${many_peak} KiB for 1600"
  ((many_peak - few_peak <= 1024)) ||
    fail "1600 reports take $((many_peak - few_peak)) KiB more than 400"
  end_case
fi
finish
