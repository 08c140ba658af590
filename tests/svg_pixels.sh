#!/usr/bin/env bash
# svg_pixels.sh: tarquellon-read --svg's picture as a browser shows it,
# rendered by rsvg-convert, its pixels read back with netpbm where known
# addresses must be drawn.
# Usage: svg_pixels.sh --platform=linux|windows READER [RUNNER...]
# RUNNER is what runs the reader (Wine's, for Windows), if anything.
set -u
platform=${1#--platform=}
reader=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
shift 2
runner=("$@")
source "$(dirname "$0")/test_harness.sh"
source "$(dirname "$0")/report_lines.sh"
cd "${work}" || exit 1

if ! command -v rsvg-convert >/dev/null || ! command -v pngtopnm >/dev/null; then
  skip "rendering the picture needs rsvg-convert and pngtopnm"
  finish
fi

# The colours, as "R G B".
free="26 152 80"
largest="0 104 55"
used="217 217 217"
white="255 255 255"
hatch="189 189 189, 255 255 255"  # past a row's top

# report START-END...: a report of those regions (hexadecimal, no 0x), on
# standard output.
report() {
  echo "${report_opening}"
  local range start end
  for range in "$@"; do
    start=$((16#${range%-*}))
    end=$((16#${range#*-}))
    printf '  %s available from 0x%08X to 0x%08X\n' \
      "$(awk -v b=$((end - start)) 'BEGIN { printf "%.3fMb", b / 1048576 }')" \
      "${start}" "${end}"
  done
  echo "${report_closing}"
}

# render NAME: NAME.log drawn to NAME.svg, rendered to NAME.ppm.
render() {
  "${runner[@]}" "${reader}" --svg="$1.svg" "$1.log" >/dev/null 2>"$1.err" </dev/null
  local status=$?
  if [[ ${platform} == windows ]]; then sed -i 's/\r$//' "$1.err"; fi
  [[ ${status} == 0 && ! -s $1.err ]] || fail "$1.log: status ${status}: $(head -3 "$1.err")"
  rsvg-convert "$1.svg" >"$1.png" && pngtopnm "$1.png" >"$1.ppm" ||
    fail "rsvg-convert cannot render $1.svg"
}

# colours NAME X Y [WIDTH HEIGHT]: the colours of that part of NAME.ppm,
# each once, as "R G B" joined by ", ".
colours() {
  pnmcut -left "$2" -top "$3" -width "${4:-1}" -height "${5:-1}" "$1.ppm" |
    pnmtoplainpnm | tail -n +4 | tr -s ' \n' '\n' | grep -v '^$' |
    paste -d ' ' - - - | sort -u | paste -s -d ',' - | sed 's/,/, /g'
}

# expect_colour NAME X Y COLOUR WHAT [WIDTH HEIGHT]: the part is COLOUR
# alone.
expect_colour() {
  local seen
  seen=$(colours "$1" "$2" "$3" "${6:-1}" "${7:-1}")
  [[ ${seen} == "$4" ]] || fail "$5 (x=$2, y=$3): ${seen}, not $4"
}

# Rows are 16 pixels high from y=70 where there are few; the map runs from
# x=200 for 1024 pixels, from 0 to the top.
case_name="a 2 GiB process: the scale ends at 2 GiB"
# A pixel is 2 MiB: 0x40000000 is at x=712, 0x60000000 at 968, 0x70000000
# at 1096, 0x7FFE0000 at 1223.94.
{
  report 10000-10000000 40000000-7FFE0000
  report 10000-10000000 40000000-60000000 70000000-7FFE0000
} >two.log
render two
expect_colour two 300 78 "${free}" "0x0C800000, row 1"
expect_colour two 1150 94 "${free}" "0x76C00000, row 2"
expect_colour two 1000 94 "${used}" "0x64000000, row 2"
expect_colour two 713 70 "${largest}" "the largest block, row 1, to the top" 511 16
expect_colour two 713 86 "${largest}" "the largest block, row 2" 254 16
expect_colour two 1223 86 "${free}" "the top, row 2" 1 16
expect_colour two 1224 70 "${white}" "past the top" 30 32
grep -qF 'linear, 0 to 2 GiB' two.svg || fail "the note does not say 0 to 2 GiB"
# The legend under the axis, four keys a line from x=200, 256 apart: its
# swatches are the picture's colours, the last line within the picture.
# Every report is whole: no key of the not-whole mark.
expect_colour two 201 134 "${free}" "the free key" 10 8
expect_colour two 457 134 "${largest}" "the largest block's key" 10 8
expect_colour two 713 134 "${used}" "the used key" 10 8
expect_colour two 969 134 "158 202 225" "the panel's bars' key" 10 8
expect_colour two 201 153 "8 81 156" "the panel's line's key" 10 1
grep -qF 'report not whole' two.svg && fail "the not-whole mark is keyed, not drawn"
end_case

case_name="long labels: cut at the end, within the picture"
# Each label far longer than the room left of the map, of the widest
# characters of their kinds.
labels=(
  "2026-12-18T10:00:00.123456+01:00 WORKER-POOL-7 HEAP CHECK AFTER BATCH 1234"
  "1797588000 12345678901234567890123456789012345678901234567890"
  "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"
  "mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm"
  "ÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉ"
)
for label in "${labels[@]}"; do
  report 10000-10000000 40000000-7FFE0000 | sed "s/^/${label} /"
done >labels.log
render labels
rows=${#labels[@]}
height=$((16 * rows))
# Nothing at the picture's left edge; each label's start near it.
expect_colour labels 0 70 "${white}" "the left edge" 3 "${height}"
for ((row = 0; row < rows; ++row)); do
  [[ $(colours labels 3 $((70 + 16 * row)) 40 16) == *", "* ]] ||
    fail "row $((row + 1)): no label near the left edge"
done
for ((row = 0; row < rows; ++row)); do
  grep -qF "<title>#$((row + 1)) ${labels[row]}</title>" labels.svg ||
    fail "row $((row + 1)): the whole label is not its title"
done
end_case

case_name="a 64-bit scale: past a row's top is hatched, not grey"
# Row 1 is a 64-bit process's, to the highest address of all; row 2 a
# 2 GiB process's; row 3 a 64-bit one whose highest region ends lower.
{
  report 1000-555555554000 555555600000-555556700000 7FFFF0000000-7FFFFFFFF000
  report 10000-10000000 40000000-7FFE0000
  report 1000-555555554000 7FFFF0000000-7FFFF8000000
} >mixed.log
render mixed
# grey_end ROW: where the row's grey ends, the first whole pixel past it.
grey_end() {
  awk -v row="$1" -F'"' '/fill="#d9d9d9"/ && ++n == row { print int($2 + $6 + 0.999) }' mixed.svg
}
[[ $(grey_end 1) == 1224 ]] || fail "row 1's grey ends at $(grey_end 1), not the map's end"
for row in 2 3; do
  edge=$(grey_end "${row}")
  y=$((70 + 16 * (row - 1)))
  ((edge > 200 && edge < 1200)) || fail "row ${row}'s grey ends at ${edge}"
  expect_colour mixed "${edge}" "${y}" "${hatch}" "past row ${row}'s top" $((1224 - edge)) 16
  # The top 3 pixels of the row, above the sizes written on it.
  [[ $(colours mixed 200 "${y}" $((edge - 201)) 3) != *189* ]] ||
    fail "row ${row} is hatched below its top"
done
[[ $(colours mixed 200 70 1024 3) != *189* ]] || fail "row 1 is hatched"
# The hatch's key, the fourth, under three rows.
expect_colour mixed 969 150 "${hatch}" "the hatch's key" 10 8
end_case

finish
