#!/usr/bin/env bash
# page_benchmark.sh: tarquellon-read --html on a log of a million reports
# shaped like real ones (make_read_log): the time it takes, its peak
# resident memory and the page's size; then the time headless Chromium
# takes to open the page and run its script, beside the page of the
# sample log.
# Usage: page_benchmark.sh READER MAKE_READ_LOG
set -euo pipefail
reader=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
make_log=$2
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "${work}"' EXIT

# About 1.71 reports a kB: 585 MB holds a million.
"${make_log}" 585 >"${work}/million.log"
reports=$(grep -c 'Checking for free address space' "${work}/million.log")
start=$(date +%s.%N)
/usr/bin/time -f %M -o "${work}/peak" "${reader}" --html="${work}/million.html" \
  "${work}/million.log" >/dev/null 2>&1 || true
end=$(date +%s.%N)
"${reader}" --forecast=16M --html="${work}/soak.html" "${here}/docs/soak.log" >/dev/null
echo "page of ${reports} reports: $(wc -c <"${work}/million.html") bytes," \
  "written in $(awk "BEGIN { printf \"%.2f\", ${end} - ${start} }") s, peak $(cat "${work}/peak") KiB"

if ! /usr/bin/python3 -c 'import selenium' 2>/dev/null || ! command -v chromium >/dev/null; then
  echo "opening it: no chromium and python3-selenium here"
  exit 0
fi
/usr/bin/python3 - "${work}" <<'EOF'
import os, shutil, statistics, sys
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
work = sys.argv[1]
options = webdriver.ChromeOptions()
options.binary_location = shutil.which("chromium")
for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1300,1500",
             f"--user-data-dir={work}/profile"):
    options.add_argument(flag)
driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)
for name in ("soak", "million"):
    times = []
    for _ in range(5):
        driver.get("about:blank")
        driver.get(f"file://{work}/{name}.html")
        # Inline scripts run before the load event: its end is the page drawn.
        times.append(driver.execute_script(
            "const t = performance.timing; return t.loadEventEnd - t.navigationStart;"))
    print(f"opening the page of {name}.log in Chromium: {statistics.median(times)} ms "
          "(median of 5)")
driver.quit()
EOF
