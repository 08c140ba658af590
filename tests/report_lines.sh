# report_lines.sh: the report's fixed lines and form, for the scripts that
# run the program. Sourced.
report_opening='Checking for free address space...'
report_closing='End of address space check'
report_region='^  [0-9]+\.[0-9]{3}Mb available from 0x[0-9A-F]{8,} to 0x[0-9A-F]{8,}$'

# reports_problem FILE N: prints what keeps FILE (text, "\n" line ends) from
# being exactly N well-formed reports, or nothing.
reports_problem() {
  local file=$1 expected=$2 opening closing
  opening=$(grep -cxF -- "${report_opening}" "${file}")
  closing=$(grep -cxF -- "${report_closing}" "${file}")
  if [[ ${opening} != "${expected}" || ${closing} != "${expected}" ]]; then
    echo "${opening} openings, ${closing} closings, not ${expected}"
  elif grep -vE "${report_region}" "${file}" |
      grep -vxF -e "${report_opening}" -e "${report_closing}" >/dev/null; then
    echo "a line of another form in the report"
  elif ! awk -v opening="${report_opening}" -v closing="${report_closing}" '
      $0 == opening { if (open) bad = 1; open = 1; next }
      $0 == closing { if (!open) bad = 1; open = 0; next }
      { if (!open) bad = 1 }
      END { exit bad || open }' "${file}"; then
    echo "lines outside a report"
  fi
}
