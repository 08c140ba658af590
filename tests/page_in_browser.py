#!/usr/bin/python3
"""page_in_browser.py: the page of tarquellon-read --html in a real browser.

Usage: page_in_browser.py READER LOG WORKDIR

Writes the page of LOG, opens it in headless Chromium through ChromeDriver
and checks, against the reader's own JSON and --changes output, what the
page shows: its figures, the region under the pointer, a zoom and its axis,
a clicked report's regions and changes, the pixels of the map, and that
nothing was fetched; then takes a screenshot of the same page in headless
Firefox, which has no driver here, and finds the map's rows in it by their
colours. Exits 77 (skipped) where no browser is installed.
"""
import io
import json
import os
import shutil
import subprocess
import sys
import unittest

try:
    from PIL import Image
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.actions.action_builder import ActionBuilder
    from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
    from selenium.webdriver.common.by import By
except ImportError as missing:
    print(f"skipped: {missing} (Debian: python3-selenium python3-pil)")
    sys.exit(77)

READER, LOG, WORKDIR = sys.argv[1:4]
OPENING = "Checking for free address space..."
CLOSING = "End of address space check"
# Its last character is a byte that is not UTF-8 as the log is written.
HOSTILE = "</script><script>document.title='taken'</script><!-- & \udcff"
FORECAST = "--forecast=16M"
FREE = (0x1A, 0x98, 0x50)
ROOM = (0x08, 0x51, 0x9C)
THRESHOLD = (0xD7, 0x30, 0x27)
FORECAST_COLOUR = (0x7B, 0x32, 0x94)
LARGEST = (0x00, 0x68, 0x37)
USED = (0xD9, 0xD9, 0xD9)


def mebibytes(size):
    # The exact value rounded half to even, as the report's "%.3f".
    thousandths, rest = divmod(size * 1000, 1 << 20)
    if rest * 2 > 1 << 20 or (rest * 2 == 1 << 20 and thousandths % 2):
        thousandths += 1
    return f"{thousandths // 1000}.{thousandths % 1000:03d}"


def person_size(size):
    """A size as the reader writes it for a person (person_size.h)."""
    unit, name = ((20, "MiB") if size < 10000 << 20 else
                  (30, "GiB") if size < 1 << 40 else (40, "TiB"))

    def scaled(power):
        whole, rest = divmod(size, 1 << unit)
        return whole * power + (rest * power + (1 << unit) // 2 >> unit)

    for decimals, power in ((2, 100), (1, 10), (0, 1)):
        shown = scaled(power)
        if shown < 10000 or decimals == 0:
            break
    if decimals == 0:
        return f"{shown} {name}"
    text = str(shown).rjust(decimals + 1, "0")
    return f"{text[:-decimals]}.{text[-decimals:]} {name}"


def address(value):
    return f"0x{value:08X}"


def near(colour, wanted, slack=40):
    """A pixel of a line of that colour, blended a little at its edges."""
    return all(abs(a - b) <= slack for a, b in zip(colour, wanted))


def run(*arguments):
    return subprocess.run([READER, *arguments], check=True,
                          capture_output=True, text=True).stdout


_BROWSER = []


def shared_browser():
    """The one Chromium every page of these tests opens in."""
    if not _BROWSER:
        _BROWSER.append(browser("profile"))
        unittest.addModuleCleanup(_BROWSER[0].quit)
    return _BROWSER[0]


def browser(profile):
    """Headless Chromium at one pixel a CSS pixel, its requests logged."""
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for flag in ("--headless=new", "--no-sandbox", "--disable-gpu",
                 "--disable-dev-shm-usage", "--window-size=1300,1500",
                 "--force-device-scale-factor=1",
                 f"--user-data-dir={os.path.join(WORKDIR, profile)}"):
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    service = Service(shutil.which("chromedriver") or "/usr/bin/chromedriver")
    return webdriver.Chrome(service=service, options=options)


def write_log(name, lines, errors="strict"):
    """Writes LINES, each with its line end, to NAME in WORKDIR: its path."""
    os.makedirs(WORKDIR, exist_ok=True)
    path = os.path.join(WORKDIR, name)
    with open(path, "w", encoding="utf-8", errors=errors) as out:
        out.writelines(lines)
    return path


def firefox_screenshot(test, url, name):
    """The page at url as headless Firefox draws it, 1300 by 1500, saved in
    WORKDIR as name; the test is skipped where there is no Firefox."""
    firefox = shutil.which("firefox-esr") or shutil.which("firefox")
    if firefox is None:
        test.skipTest("no Firefox (Debian: firefox-esr)")
    profile = os.path.join(WORKDIR, "firefox-profile")
    shot = os.path.join(WORKDIR, name)
    os.makedirs(profile, exist_ok=True)
    if os.path.exists(shot):
        os.remove(shot)
    subprocess.run([firefox, "--headless", "--no-remote", "--profile", profile,
                    "--window-size=1300,1500", "--screenshot", shot, url],
                   check=True, capture_output=True, timeout=120,
                   env={**os.environ, "HOME": profile})
    return Image.open(shot).convert("RGB")


class PageDriving:
    """A page opened in the shared browser, and what its tests do on it."""

    @classmethod
    def open_page(cls, log, name, *options):
        """Writes the page of LOG, with OPTIONS, as NAME in WORKDIR and opens
        it, with what the browser fetched before it left out of its log."""
        os.makedirs(WORKDIR, exist_ok=True)
        cls.page_path = os.path.join(WORKDIR, name)
        run(f"--html={cls.page_path}", *options, log)
        cls.driver = shared_browser()
        cls.url = "file://" + os.path.abspath(cls.page_path)
        # What the browser's own first tab fetched is not the page's.
        cls.driver.get("about:blank")
        cls.driver.get_log("performance")
        cls.driver.get(cls.url)

    def setUp(self):
        self.driver.execute_script(
            "document.getElementById('whole-space').click(); window.scrollTo(0, 0);")

    def page(self, script, *arguments):
        return self.driver.execute_script("return window.tarquellonPage." + script,
                                          *arguments)

    def canvas_point(self, canvas, x, y):
        """Page coordinates of a point of a canvas ("map" or "timeline")."""
        box = self.driver.execute_script(
            "const b = document.getElementById(arguments[0]).getBoundingClientRect();"
            "return [b.left, b.top];", canvas)
        return int(round(box[0] + x)), int(round(box[1] + y))

    def map_point(self, x, y):
        return self.canvas_point("map", x, y)

    def point_at(self, x, y, click=False, canvas="map"):
        """The pointer moved to a point of a canvas, and clicked if asked."""
        actions = ActionBuilder(self.driver, duration=0)
        actions.pointer_action.move_to_location(*self.canvas_point(canvas, x, y))
        if click:
            actions.pointer_action.click()
        actions.perform()

    def drag_on_map(self, start, end):
        """The pointer dragged from START to END, points of the map."""
        actions = ActionBuilder(self.driver, duration=0)
        actions.pointer_action.move_to_location(*self.map_point(*start))
        actions.pointer_action.pointer_down()
        actions.pointer_action.move_to_location(*self.map_point(*end))
        actions.pointer_action.pointer_up()
        actions.perform()

    def click_row(self, row):
        self.point_at(600, self.page("rowMiddle(arguments[0])", row), click=True)

    def axis(self):
        return [e.text for e in self.driver.find_elements(By.CSS_SELECTOR, "#map-axis span")]

    def canvas_picture(self, canvas):
        """What a canvas shows, as the browser draws it."""
        element = self.driver.find_element(By.ID, canvas)
        return Image.open(io.BytesIO(element.screenshot_as_png)).convert("RGB")


class TimelineChecks(PageDriving):
    """Checks of the timeline that hold for every log."""

    def texts(self):
        return self.driver.execute_script("return window.tarquellonPage.timelineTexts()")

    def test_no_text_of_the_timeline_is_cut(self):
        size = self.driver.execute_script(
            "const c = document.getElementById('timeline'); return [c.width, c.height];")
        texts = self.texts()
        self.assertTrue(texts)
        for box in texts:
            with self.subTest(text=box["text"]):
                self.assertGreaterEqual(box["left"], 0)
                self.assertLessEqual(box["right"], size[0])
                self.assertGreaterEqual(box["top"], 0)
                self.assertLessEqual(box["bottom"], size[1])
        # No two texts overlap.
        for i, a in enumerate(texts):
            for b in texts[i + 1:]:
                apart = (a["right"] <= b["left"] or b["right"] <= a["left"] or
                         a["bottom"] <= b["top"] or b["bottom"] <= a["top"])
                self.assertTrue(apart, (a, b))

    def test_no_label_of_the_map_is_cut(self):
        height = self.driver.execute_script("return document.getElementById('map').height")
        labels = self.driver.execute_script("return window.tarquellonPage.mapTexts()")
        self.assertTrue(labels)
        for box in labels:
            self.assertGreaterEqual(box["left"], 0, box)
            self.assertGreaterEqual(box["top"], 0, box)
            self.assertLessEqual(box["bottom"], height, box)

    def test_the_value_axis_writes_every_tick_one_way(self):
        ticks = [t["text"] for t in self.page("valueTicks()")]
        self.assertGreaterEqual(len(ticks), 2, ticks)
        forms = set()
        for text in ticks:
            with self.subTest(tick=text):
                if text == "0":
                    continue
                number, unit = text.split(" ")
                self.assertIn(unit, ("MiB", "GiB", "TiB"))
                self.assertNotEqual(float(number), 0, "0 is written 0")
                forms.add((unit, len(number.partition(".")[2])))
        self.assertEqual(len(forms), 1, ticks)
        self.assertNotIn("0.00 MiB", ticks)
        drawn = [b["text"] for b in self.texts()]
        for text in ticks:
            self.assertIn(text, drawn)

    def test_every_size_on_the_value_axis_has_its_unit(self):
        sizes = [box["text"] for box in self.texts()
                 if box["text"][-4:] in (" MiB", " GiB", " TiB")]
        self.assertGreaterEqual(len(sizes), 2)
        self.assertEqual(len(set(sizes)), len(sizes), sizes)

    def ticks_are_round(self, zone_seconds=0):
        ticks = self.page("timeTicks()")
        self.assertGreaterEqual(len(ticks), 2)
        steps = {b["value"] - a["value"] for a, b in zip(ticks, ticks[1:])}
        self.assertEqual(len(steps), 1, ticks)
        step = steps.pop()
        self.assertIn(step, (60, 120, 300, 600, 900, 1800, 3600, 7200, 10800, 21600,
                             43200, 86400, 172800, 604800))
        for tick in ticks:
            self.assertEqual((tick["value"] + zone_seconds) % step, 0, tick)
        # A date at the first tick and wherever the day changes, else none.
        day = None
        for tick in ticks:
            date = tick["text"][:10] if len(tick["text"]) >= 10 else None
            if day is None:
                self.assertIsNotNone(date, tick)
            if date is not None:
                self.assertNotEqual(date, day, tick)
                day = date
            else:
                self.assertRegex(tick["text"], r"^\d\d:\d\d$")
        return ticks


class PageTest(TimelineChecks, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        lines = run("--format=json", FORECAST, LOG).splitlines()
        objects = [json.loads(line) for line in lines]
        cls.reports = [o for o in objects if "summary" not in o]
        cls.summary = objects[-1]
        cls.changes = run("--changes", LOG)
        cls.open_page(LOG, "page.html", FORECAST)

    def figure(self, name):
        for row in self.driver.find_elements(By.CSS_SELECTOR, "#figures tr"):
            cells = row.find_elements(By.TAG_NAME, "td")
            heads = row.find_elements(By.TAG_NAME, "th")
            if heads and heads[0].text == name:
                return cells[0].text
        self.fail(f"no figure {name}")

    def row_of(self, report):
        row = self.page("rowOf(arguments[0])", report["report"])
        self.assertGreaterEqual(row, 0)
        return row

    def test_figures_are_the_readers(self):
        self.assertEqual(self.figure("Reports"), str(len(self.reports)))
        lowest = min(self.reports, key=lambda r: r["largest"])  # first of equal
        self.assertTrue(self.figure("Lowest largest block").startswith(
            f"{person_size(lowest['largest'])}, report {lowest['report']} "))
        trend = self.figure("Trend of the room left to map")
        self.assertIsNotNone(self.summary["forecast_time"])
        self.assertIn(f"at {self.summary['forecast_time']}", trend)
        self.assertIn(f"over all {self.summary['trend_reports']} reports", trend)

    def test_pointing_at_a_region_tells_it(self):
        for report in (self.reports[0], self.reports[-1]):
            region = report["regions"][0]
            with self.subTest(report=report["report"]):
                row = self.row_of(report)
                x = (self.page("xOf(arguments[0])", address(region["start"])) +
                     self.page("xOf(arguments[0])", address(region["end"]))) / 2
                self.point_at(x, self.page("rowMiddle(arguments[0])", row))
                tip = self.driver.find_element(By.ID, "tip").text
                self.assertIn(f"{address(region['start'])} to {address(region['end'])}", tip)
                self.assertIn(f"\n{person_size(region['end'] - region['start'])}", tip)
                # The time once: the label says it as the log wrote it.
                self.assertIn(f"report {report['report']}\n{report['label']}", tip)
                self.assertEqual(tip.count(report["time"][11:19]), 1, tip)

    def test_dragging_zooms_and_relabels_the_axis(self):
        whole = self.axis()
        self.assertEqual(whole[0], "0x00000000")
        low, high = 0x20000000, 0x30000000
        y = self.page("rowMiddle(0)")
        self.drag_on_map((self.page("xOf('0x20000000')"), y),
                         (self.page("xOf('0x30000000')"), y))
        zoomed = self.axis()
        self.assertNotEqual(zoomed, whole)
        self.assertGreaterEqual(len(zoomed), 3)
        # The caption tells the part in view.
        caption = self.driver.find_element(By.ID, "map-note").text
        self.assertIn("Linear, 0 to 0x80000000. Shown: 0x2", caption)
        self.assertIn(" to 0x30", caption)
        ticks = [int(text, 16) for text in zoomed]
        # A pixel's slack either side of the dragged range.
        slack = 0x80000000 // 990
        self.assertTrue(all(low - slack <= t <= high + slack for t in ticks), zoomed)
        view = self.page("view()")
        self.assertLess(view["to"] - view["from"], 0.2)
        button = self.driver.find_element(By.ID, "whole-space")
        self.assertTrue(button.is_enabled())
        button.click()
        self.assertEqual(self.axis(), whole)
        self.assertNotIn("Shown:", self.driver.find_element(By.ID, "map-note").text)

        # Scrolling up over the map zooms in.
        origin = ScrollOrigin.from_element(self.driver.find_element(By.ID, "map"))
        ActionChains(self.driver).scroll_from_origin(origin, 0, -300).perform()
        view = self.page("view()")
        self.assertLess(view["to"] - view["from"], 1)

    def test_clicking_a_row_shows_its_regions_and_changes(self):
        lines = self.changes.splitlines()
        for report in self.reports:
            with self.subTest(report=report["report"]):
                self.click_row(self.row_of(report))
                heading, cells, shown = self.driver.execute_script(
                    "const rows = [...document.querySelectorAll('#report-regions tr')];"
                    "return [document.querySelector('#report h2').textContent,"
                    " rows.slice(1).map(r => [...r.cells].map(c => c.textContent)),"
                    " document.getElementById('report-changes').textContent];")
                self.assertEqual(heading, f"Report {report['report']}")
                panel = self.driver.execute_script(
                    "return document.querySelector('#report h2').textContent + ' ' +"
                    " document.querySelector('#report pre').textContent")
                self.assertEqual(panel.count(report["time"][11:19]), 1, panel)
                self.assertEqual([c[:3] for c in cells],
                                 [[address(r["start"]), address(r["end"]),
                                   person_size(r["end"] - r["start"])]
                                  for r in report["regions"]])
                largest = [c[0] for c in cells if c[3] == "largest block"]
                self.assertEqual(largest, [address(report["largest_start"])])
                # The changes in --changes' own words: the lines under the
                # report's row, but for the largest block's.
                at = next(i for i, line in enumerate(lines)
                          if line.split()[:1] == [str(report["report"])])
                expected = []
                for line in lines[at + 1:]:
                    if not line.startswith("        "):
                        break
                    if not line.strip().startswith("largest block:"):
                        expected.append(line.strip())
                if report is self.reports[0]:
                    expected = ["none: the first report of the run"]
                elif not expected:
                    expected = ["none"]
                self.assertEqual(shown.splitlines(), expected)

    def test_pixels_show_the_map_where_regions_lie(self):
        area = self.page("mapArea()")
        picture = self.canvas_picture("map")
        for report in (self.reports[0], self.reports[len(self.reports) // 2]):
            with self.subTest(report=report["report"]):
                for x, y, colour in self.row_pixels(report):
                    self.assertEqual(picture.getpixel((x, y)), colour, (x, y))
                # The last region ends 128 KiB under the top: the map's
                # last whole pixel is free.
                y = int(self.page("rowMiddle(arguments[0])", self.row_of(report)))
                self.assertIn(picture.getpixel((int(area["left"] + area["width"]) - 2, y)),
                              (FREE, LARGEST))

    def row_pixels(self, report):
        """Where, in the map's canvas, the row of report shows each colour:
        its regions' middles free (or the largest block) and used space
        between regions at least 3 pixels apart, on the scale worked out
        here: linear across the map's width, from 0 to the process's top,
        2 GiB for this log."""
        area = self.page("mapArea()")
        y = int(self.page("rowMiddle(arguments[0])", self.row_of(report)))

        def x(value):
            return area["left"] + area["width"] * value / (1 << 31)

        regions = report["regions"]
        pixels = [(int((x(r["start"]) + x(r["end"])) / 2), y,
                   LARGEST if r["start"] == report["largest_start"] else FREE)
                  for r in regions]
        pixels += [(int((x(before["end"]) + x(after["start"])) / 2), y, USED)
                   for before, after in zip(regions, regions[1:])
                   if x(after["start"]) - x(before["end"]) >= 3]
        return pixels

    def test_firefox_draws_the_map_as_chromium_does(self):
        picture = firefox_screenshot(self, self.url, "firefox.png")
        first = self.row_pixels(self.reports[0])
        middle = self.row_pixels(self.reports[len(self.reports) // 2])

        def shows(pixels, left, top):
            return all(0 <= top + y < picture.height and
                       picture.getpixel((left + x, top + y)) == colour
                       for x, y, colour in pixels)

        # Across, the canvas lies as in Chromium, within a few pixels; down,
        # the text above it may take other heights.
        left, _ = self.map_point(0, 0)
        found = [(left + dx, top) for dx in range(-4, 5) for top in range(picture.height)
                 if shows(first, left + dx, top)]
        self.assertTrue(found, "no row of the first report in Firefox's picture")
        self.assertTrue(any(shows(middle, x, top) for x, top in found),
                        "the middle report's row is not where the first one's says")

    def test_clicking_the_timeline_opens_the_report_there(self):
        for index in (0, 29, len(self.reports) - 1):
            with self.subTest(report=index + 1):
                self.point_at(self.page("timelineX(arguments[0])", index), 100, click=True,
                              canvas="timeline")
                heading = self.driver.find_element(By.CSS_SELECTOR, "#report h2").text
                self.assertEqual(heading, f"Report {index + 1}")

    def test_time_ticks_are_round_with_the_date_first(self):
        ticks = self.ticks_are_round()
        self.assertTrue(ticks[0]["text"].startswith("2026-12-18 "), ticks)
        self.assertIn("times as the log wrote them", [b["text"][:27] for b in self.texts()])

    def test_a_line_under_another_is_drawn_and_said(self):
        # In this log the room is the largest block at every report.
        self.assertIn("the same as the largest block",
                      self.driver.find_element(By.ID, "legend-room").text)
        picture = self.canvas_picture("timeline")
        room = [(x, y) for x in range(70, picture.width - 20) for y in range(10, 200)
                if near(picture.getpixel((x, y)), ROOM)]
        self.assertGreater(len(room), 50)

    def test_the_threshold_and_forecast_are_drawn_above_the_floor(self):
        picture = self.canvas_picture("timeline")
        threshold = self.page("timelineY(arguments[0])", 16 << 20)
        floor = self.page("timelineY(arguments[0])", 0)
        bottom = self.driver.execute_script(
            "return document.getElementById('timeline').height") - 34
        self.assertLess(threshold, bottom - 6)
        self.assertLessEqual(threshold, floor)
        y = int(round(threshold))
        self.assertTrue(any(near(picture.getpixel((x, yy)), THRESHOLD)
                            for x in range(72, 80) for yy in (y - 1, y, y + 1)),
                        [picture.getpixel((x, y)) for x in range(72, 80)])
        # The forecast: from the last report, on to where it crosses 16 MiB.
        last = self.page("timelineX(arguments[0])", len(self.reports) - 1)
        room = self.page("timelineY(arguments[0])", self.reports[-1]["largest"])
        found = [x for x in range(int(last), picture.width - 20)
                 for y in range(int(room) - 3, int(threshold) + 3)
                 if near(picture.getpixel((x, y)), FORECAST_COLOUR)]
        self.assertTrue(found, "no forecast drawn")
        self.assertGreater(max(found) - min(found), 5)

    def test_the_threshold_is_written_at_its_line(self):
        y = self.page("timelineY(arguments[0])", 16 << 20)
        boxes = [b for b in self.texts() if b["text"] == "threshold 16.00 MiB"]
        self.assertEqual(len(boxes), 1, [b["text"] for b in self.texts()])
        box = boxes[0]
        # Just above the line, or just below it.
        self.assertTrue(0 <= y - box["bottom"] <= 4 or 0 <= box["top"] - y <= 4, (box, y))
        picture = self.canvas_picture("timeline")
        inked = [picture.getpixel((x, yy))
                 for x in range(int(box["left"]), int(box["right"]))
                 for yy in range(int(box["top"]), int(box["bottom"]))]
        self.assertTrue(any(near(colour, THRESHOLD, 60) for colour in inked))

    def test_legends_key_only_what_is_drawn(self):
        self.assertEqual(self.driver.find_elements(By.ID, "legend-not-whole"), [])
        self.assertEqual(len(self.driver.find_elements(By.ID, "legend-threshold")), 1)
        self.assertEqual(len(self.driver.find_elements(By.ID, "legend-forecast")), 1)

    def test_a_log_of_one_top_has_no_hatch(self):
        self.assertEqual(self.driver.find_elements(By.ID, "legend-beyond"), [])

    def test_sizes_are_written_for_a_person_as_the_reader_writes_them(self):
        for size in (0, 0x147AE, 0x147AF, 99 << 20, (100 << 20) - 0x1000, 17 << 20,
                     (1 << 32) - 1, 10000 << 20, (1 << 40) - 1, 1 << 40,
                     0x7FFFFFFFF000, (1 << 64) - 1):
            with self.subTest(size=size):
                self.assertEqual(self.page("personSize(arguments[0])", str(size)),
                                 person_size(size))
        # The table's own: its max column, as the reader writes it.
        table = run(LOG).splitlines()[1:len(self.reports) + 1]
        for line, report in zip(table, self.reports):
            self.assertIn(" " + self.page("personSize(arguments[0])",
                                          str(report["largest"])) + " ", line)

    def test_sizes_are_written_as_the_reader_writes_them(self):
        # Exact halves of a thousandth go to the even, as printf's do.
        for size in (0, 1, 0x10000, 0x30000, 0x50000, 17 << 20, (1 << 32) - 1,
                     (1 << 53) - 0x10000, 123456789):
            with self.subTest(size=size):
                self.assertEqual(self.page("mebibytes(arguments[0])", str(size)),
                                 mebibytes(size))

    def test_nothing_is_fetched(self):
        self.assertEqual(self.driver.execute_script(
            "return performance.getEntriesByType('resource').length"), 0)
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                url = message["params"]["request"]["url"]
                self.assertTrue(url == self.url or url.startswith("data:"), url)
        self.assertEqual(self.driver.get_log("browser"), [])


def region_line(start, end):
    return f"  {(end - start) / (1 << 20):.3f}Mb available from 0x{start:08X} to 0x{end:08X}\n"


class LongLogPageTest(TimelineChecks, unittest.TestCase):
    """A page of 900 reports of a 64-bit process, 4 a row, with labels that
    would end the page's script were they not escaped."""

    @classmethod
    def setUpClass(cls):
        mib = 1 << 20
        lines = []
        for n in range(1, 901):
            label = HOSTILE if n % 4 == 0 else f"run {n}"
            lines.append(f"{label} {OPENING}\n")
            if n == 900:
                # A 32-bit process's report, the lowest of its row.
                lines.append(region_line(0x10000000, 0x10000000 + 20 * mib))
            else:
                base = 0x7F0000000000
                lines += [region_line(0x10000000, 0x10000000 + (64 + n % 50) * mib),
                          region_line(base, base + (4096 - n) * mib),
                          region_line(0x7FFF00000000, 0x7FFF00000000 + 32 * mib)]
            lines.append(CLOSING + "\n")
        log = write_log("long.log", lines, errors="surrogateescape")
        cls.reports = [json.loads(line) for line in
                       run("--format=json", log).splitlines()][:-1]
        cls.open_page(log, "long.html")

    def test_labels_stay_text(self):
        self.assertEqual(self.driver.title, "Free address space: " + os.path.join(WORKDIR, "long.log"))
        self.assertEqual(self.driver.get_log("browser"), [])
        rows = self.driver.execute_script(
            "return JSON.parse(document.getElementById('run-data').textContent).map.rows")
        self.assertEqual(len(rows), 225)
        self.assertEqual(rows[0]["label"], HOSTILE.replace("\udcff", "\ufffd"))

    def test_a_row_is_the_lowest_of_its_reports(self):
        note = self.driver.find_element(By.ID, "map-note").text
        self.assertIn("Each row: the report with the lowest largest block of 4.", note)
        self.click_row(0)
        text = self.driver.find_element(By.ID, "report").text
        self.assertIn("The lowest largest block of the 4 reports from report 1.", text)
        self.assertIn("Report 4", text)

    def test_past_a_32_bit_reports_top_is_not_drawn_as_used(self):
        self.assertEqual(len(self.driver.find_elements(By.ID, "legend-beyond")), 1)
        picture = self.canvas_picture("map")
        area = self.page("mapArea()")
        last = int(self.page("rowMiddle(224)"))
        past = int(self.page("xOf('0x80000000')")) + 20
        end = int(area["left"] + area["width"]) - 3
        # Hatched from the report's top, 2 GiB, to the end: lines on white,
        # never the grey of used space.
        hatch = [picture.getpixel((x, last)) for x in range(past, end)]
        self.assertNotIn(USED, hatch)
        self.assertIn((0xFF, 0xFF, 0xFF), hatch)
        self.assertTrue(any(max(colour) < 0xF0 for colour in hatch))
        # The 64-bit row above it is used there, short of its last region.
        for x in (past, (past + end) // 2):
            self.assertEqual(picture.getpixel((x, int(self.page("rowMiddle(223)")))), USED, x)
        self.assertEqual(picture.getpixel((int(self.page("xOf('0x08000000')")), last)), USED)

    def test_the_value_axis_starts_near_its_values(self):
        # The totals, 64 TiB and more, are far above 0; the 32-bit report's
        # block is not, and keeps the axis at 0.
        self.assertTrue(any(b["text"] == "0" for b in self.texts()))

    def test_a_64_bit_region_is_found_and_zoomed_into(self):
        report = self.reports[3]
        region = report["regions"][1]
        start, end = address(region["start"]), address(region["end"])
        x = (self.page("xOf(arguments[0])", start) + self.page("xOf(arguments[0])", end)) / 2
        self.point_at(x, self.page("rowMiddle(0)"))
        self.assertIn(f"{start} to {end}", self.driver.find_element(By.ID, "tip").text)
        whole = self.axis()
        left = self.page("xOf(arguments[0])", start)
        right = self.page("xOf(arguments[0])", end)
        self.drag_on_map((left - 2, 5), (right + 2, 5))
        zoomed = self.axis()
        self.assertNotEqual(zoomed, whole)
        self.assertIn(start, zoomed)


class ThreeDayPageTest(TimelineChecks, unittest.TestCase):
    """A report an hour for three days, in a zone an hour east of UTC."""

    @classmethod
    def setUpClass(cls):
        lines = []
        for hour in range(72):
            day, clock = divmod(hour + 10, 24)
            stamp = f"2026-12-{18 + day:02d}T{clock:02d}:17:00+01:00"
            lines += [f"{stamp} {OPENING}\n",
                      f"{stamp} " + region_line(0x10000000, 0x10000000 + (900 - hour) * (1 << 20)),
                      f"{stamp} {CLOSING}\n"]
        cls.open_page(write_log("three-days.log", lines), "three-days.html")

    def test_ticks_are_round_hours_with_a_date_where_the_day_changes(self):
        ticks = self.ticks_are_round(zone_seconds=3600)
        dated = [t["text"] for t in ticks if len(t["text"]) > 5]
        self.assertGreaterEqual(len(dated), 3, ticks)
        self.assertTrue(dated[0].startswith("2026-12-18 "), dated)
        self.assertIn("2026-12-19 00:00", dated + [t["text"] for t in ticks])
        self.assertIn("times in +01:00", [b["text"] for b in self.texts()])


class ManyRegionsPageTest(TimelineChecks, unittest.TestCase):
    """Two reports of a 64-bit process, one of 1,000 regions."""

    @classmethod
    def setUpClass(cls):
        mib = 1 << 20
        lines = []
        for count in (3, 1000):
            lines.append(f"2026-12-18 10:0{count % 10}:00 {OPENING}\n")
            for i in range(count):
                start = 0x7F0000000000 + i * 64 * mib
                lines.append(region_line(start, start + (17 + i % 40) * mib))
            lines.append(CLOSING + "\n")
        cls.log = write_log("many.log", lines)
        cls.open_page(cls.log, "many.html")

    def test_a_joined_span_is_said_to_be_one(self):
        report = json.loads(run("--format=json", self.log).splitlines()[1])
        row = self.page("rowOf(arguments[0])", 2)
        data = self.driver.execute_script(
            "return JSON.parse(document.getElementById('run-data').textContent)"
            ".map.rows[arguments[0]]", row)
        self.assertTrue(data["joined"])
        self.assertEqual(sum(data["counts"]), 1000)
        self.click_row(row)
        texts, cells = self.driver.execute_script(
            "const box = document.getElementById('report');"
            "return [[...box.children].map(e => e.tagName + ' ' + e.textContent),"
            " [...document.querySelectorAll('#report-regions tr')].slice(1)"
            ".map(r => [...r.cells].map(c => c.textContent))];")
        # The note comes before the list.
        tags = [t.split(" ")[0] for t in texts]
        self.assertLess(next(i for i, t in enumerate(texts) if "joined across" in t),
                        tags.index("TABLE"))
        self.assertEqual(len(cells), len(data["counts"]))
        for count, cell in zip(data["counts"], cells):
            if count > 1:
                self.assertTrue(cell[2].startswith(f"{count} regions, joined at this scale, "),
                                cell)
        marked = [c for c in cells if c[3] in ("largest block", "holds the largest block")]
        self.assertEqual(len(marked), 1, marked)
        start = report["largest_start"]
        self.assertLessEqual(int(marked[0][0], 16), start)
        self.assertLess(start, int(marked[0][1], 16))
        if marked[0][3] == "holds the largest block":
            self.assertIn(f"the largest block inside: {address(start)} to ", marked[0][2])


class RowLabelsTest(PageDriving, unittest.TestCase):
    """The map's row labels, from 1 report to 10,000, in windows short and
    tall: each inside the map, none over another."""

    COUNTS = (1, 2, 3, 5, 37, 186, 187, 200, 433, 1000, 10000)
    HEIGHTS = (500, 1500, 4000)

    @classmethod
    def setUpClass(cls):
        cls.driver = shared_browser()

    @classmethod
    def tearDownClass(cls):
        cls.driver.set_window_size(1300, 1500)

    def setUp(self):
        pass

    def test_no_two_labels_overlap(self):
        for count in self.COUNTS:
            lines = []
            for n in range(1, count + 1):
                lines += [f"2026-12-18T10:00:00Z #{n} {OPENING}\n",
                          region_line(0x10000000, 0x10000000 + (20 + n % 7) * (1 << 20)),
                          CLOSING + "\n"]
            log = write_log(f"labels-{count}.log", lines)
            self.open_page(log, f"labels-{count}.html")
            for height in self.HEIGHTS:
                with self.subTest(reports=count, window=height):
                    self.driver.set_window_size(1300, height)
                    self.driver.execute_script(
                        "document.getElementById('whole-space').click();")
                    canvas = self.driver.execute_script(
                        "return document.getElementById('map').height")
                    labels = self.page("mapTexts()")
                    self.assertTrue(labels)
                    for box in labels:
                        self.assertGreaterEqual(box["top"], 0, box)
                        self.assertLessEqual(box["bottom"], canvas, box)
                    for a, b in zip(labels, labels[1:]):
                        self.assertLessEqual(a["bottom"], b["top"], (a, b))


class ContainerTimePageTest(PageDriving, unittest.TestCase):
    """A Docker log's reports: their time is the record's, not the label's,
    and the tooltip and the report's panel say it, once."""

    @classmethod
    def setUpClass(cls):
        lines = []
        for n, text in enumerate([f"app {OPENING}\n",
                                  region_line(0x10000000, 0x20000000),
                                  CLOSING + "\n"]):
            lines.append(json.dumps({"log": text, "stream": "stdout",
                                     "time": f"2026-12-18T10:00:0{n}.5Z"}) + "\n")
        cls.open_page(write_log("docker.log", lines), "docker.html")

    def test_the_records_time_is_said_once(self):
        self.point_at(600, self.page("rowMiddle(0)"))
        tip = self.driver.find_element(By.ID, "tip").text
        self.assertIn("report 1, 2026-12-18T10:00:00.5Z\napp", tip)
        self.click_row(0)
        heading = self.driver.find_element(By.CSS_SELECTOR, "#report h2").text
        self.assertEqual(heading, "Report 1, 2026-12-18T10:00:00.5Z")


class OutOfTimeOrderPageTest(PageDriving, unittest.TestCase):
    """A report a minute for 20 hours, the odd minutes' in one log and the
    even minutes' in another, read one after the other: the page draws them
    in time order, and a click on the timeline opens the row whose stretch
    of time holds the point, although its reports' numbers are no run."""

    @classmethod
    def setUpClass(cls):
        logs = []
        for first in (1, 0):
            lines = []
            for minute in range(first, 1200, 2):
                stamp = f"2026-12-18T{minute // 60:02d}:{minute % 60:02d}:00Z"
                size = (3000 - minute) * (1 << 20)
                lines += [f"{stamp} {OPENING}\n",
                          f"{stamp} " + region_line(0x10000000, 0x10000000 + size),
                          f"{stamp} {CLOSING}\n"]
            logs.append(write_log(f"minutes-{first}.log", lines))
        cls.open_page(logs[1], "out-of-time-order.html", logs[0])
        cls.data = cls.driver.execute_script(
            "return JSON.parse(document.getElementById('run-data').textContent)")

    def test_the_rows_and_the_timeline_are_in_time_order(self):
        rows = self.data["map"]["rows"]
        points = self.data["timeline"]["points"]
        self.assertEqual(sum(row["count"] for row in rows), 1200)
        self.assertEqual([row["time"] for row in rows], sorted(row["time"] for row in rows))
        self.assertEqual([p[0] for p in points], sorted(p[0] for p in points))
        for before, after in zip(rows, rows[1:]):
            self.assertLessEqual(before["from"], before["to"])
            self.assertLess(before["to"], after["from"])

    def test_clicking_the_timeline_opens_the_row_of_the_point(self):
        points = self.data["timeline"]["points"]
        rows = self.data["map"]["rows"]
        for index in (0, 1, len(points) // 2, len(points) - 1):
            at = points[index][0]
            row = next(r for r in rows if r["from"] <= at <= r["to"])
            with self.subTest(point=index):
                self.point_at(self.page("timelineX(arguments[0])", index), 100, click=True,
                              canvas="timeline")
                heading = self.driver.find_element(By.CSS_SELECTOR, "#report h2").text
                self.assertEqual(heading, f"Report {row['report']}")


def soak_run(start_mib, loss_mib_an_hour, seed):
    """An hour's reports, one a minute, losing about loss_mib_an_hour, with
    a noise of its own for each seed (the same on every machine)."""
    lines = []
    state = seed * 2654435761 % (1 << 32) + 1
    for minute in range(61):
        state = (state * 1664525 + 1013904223) % (1 << 32)
        noise = (state >> 8) / (1 << 24) * 40 - 20
        mib = int(start_mib - loss_mib_an_hour * minute / 60 + noise)
        stamp = f"2026-12-18T10:{minute:02d}:00Z" if minute < 60 else "2026-12-18T11:00:00Z"
        lines += [f"{stamp} {OPENING}\n",
                  f"{stamp} " + region_line(0x10000000, 0x10000000 + mib * (1 << 20)),
                  f"{stamp} {CLOSING}\n"]
    return lines


class ComparisonPageTest(PageDriving, unittest.TestCase):
    """A baseline of five runs and a candidate of five, losing three times as
    fast: a line a run, grey and coloured, the medians the text's, and each
    line named by pointing at it."""

    BASELINE = (0x96, 0x96, 0x96)
    CANDIDATE = (0xD9, 0x5F, 0x02)

    @classmethod
    def setUpClass(cls):
        cls.baseline = [write_log(f"release{i}.log", soak_run(2000, 100, i))
                        for i in range(1, 6)]
        cls.candidate = [write_log(f"build{i}.log", soak_run(2000, 300, 10 + i))
                         for i in range(1, 6)]
        options = [f"--baseline={path}" for path in cls.baseline]
        cls.text = run(*options, *cls.candidate[:-1], "--", cls.candidate[-1])
        cls.svg = os.path.join(WORKDIR, "compared.svg")
        run(f"--svg={cls.svg}", *options, *cls.candidate[:-1], cls.candidate[-1])
        cls.open_page(cls.candidate[-1], "compared.html", *options, *cls.candidate[:-1])

    def setUp(self):
        pass

    def lines(self):
        return self.driver.execute_script(
            "return [...document.querySelectorAll('polyline.run')].map(l =>"
            " [l.getAttribute('data-file'), l.classList.contains('baseline'),"
            "  getComputedStyle(l).stroke])")

    def test_a_line_a_run_grey_and_coloured(self):
        lines = self.lines()
        self.assertEqual(len(lines), 10, lines)
        baseline = sorted(f for f, grey, _ in lines if grey)
        candidate = sorted(f for f, grey, _ in lines if not grey)
        self.assertEqual(baseline, sorted(self.baseline))
        self.assertEqual(candidate, sorted(self.candidate))
        for file, grey, stroke in lines:
            with self.subTest(file=file):
                self.assertEqual(stroke, "rgb(%d, %d, %d)" % (self.BASELINE if grey
                                                              else self.CANDIDATE))
        # Both colours are drawn, the candidate's below the baseline's by
        # the end of the hour.
        picture = self.driver.find_element(By.TAG_NAME, "svg").screenshot_as_png
        picture = Image.open(io.BytesIO(picture)).convert("RGB")
        colours = {picture.getpixel((x, y)) for x in range(0, picture.width, 2)
                   for y in range(0, picture.height, 2)}
        self.assertTrue(any(near(c, self.BASELINE, 8) for c in colours))
        self.assertTrue(any(near(c, self.CANDIDATE, 8) for c in colours))

    def test_the_medians_are_the_texts(self):
        cells = self.driver.execute_script(
            "return [...document.querySelectorAll('#medians tr')].slice(1)"
            ".map(r => [...r.cells].map(c => c.textContent))")
        rows = self.text.splitlines()[1:]
        self.assertEqual(len(cells), 3, cells)
        self.assertEqual(len(rows), 3, self.text)
        for row, line in zip(cells, rows):
            with self.subTest(figure=row[0]):
                figure, baseline, candidate, change, test, runs = row
                self.assertEqual(line, f"  {figure}: {baseline} -> {candidate} ({change}), "
                                       f"{test}; runs {runs}")
                self.assertRegex(test, r"^(p=0\.\d\d\d|~.*)$")
        self.assertEqual(cells[2][4], "p=0.008")

    def test_pointing_at_a_line_names_its_file(self):
        for index in (0, 9):
            point = self.driver.execute_script(
                "const line = document.querySelectorAll('polyline.hit')[arguments[0]];"
                "const p = line.points.getItem(30);"
                "const box = line.ownerSVGElement.getBoundingClientRect();"
                "return [box.left + p.x, box.top + p.y, line.getAttribute('data-file')];",
                index)
            actions = ActionBuilder(self.driver, duration=0)
            actions.pointer_action.move_to_location(int(point[0]), int(point[1]))
            actions.perform()
            tip = self.driver.find_element(By.ID, "tip")
            with self.subTest(file=point[2]):
                self.assertTrue(tip.is_displayed())
                # The lines cross: the topmost line there may be another run's.
                self.assertIn(tip.text, self.baseline + self.candidate)
                if index == 9:
                    self.assertIn(tip.text, self.candidate)

    def test_the_picture_is_the_same_without_hover(self):
        with open(self.svg, encoding="utf-8") as f:
            picture = f.read()
        self.assertEqual(picture.count("<polyline class=\"run baseline\""), 5)
        self.assertEqual(picture.count("<polyline class=\"run candidate\""), 5)
        self.assertNotIn("<script", picture)
        self.assertNotIn("class=\"hit\"", picture)
        for line in self.text.splitlines()[1:]:
            figure = line.strip().split(":")[0]
            self.assertIn(f"<tspan x=\"10\">{figure}</tspan>", picture)
        self.driver.get("file://" + os.path.abspath(self.svg))
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "polyline.run")), 10)
        self.driver.get(self.url)

    def test_nothing_is_fetched(self):
        self.driver.get("about:blank")
        self.driver.get_log("performance")
        self.driver.get(self.url)
        self.assertEqual(self.driver.execute_script(
            "return performance.getEntriesByType('resource').length"), 0)
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                self.assertEqual(message["params"]["request"]["url"], self.url)
        self.assertEqual(self.driver.get_log("browser"), [])

    def test_firefox_draws_both_sides(self):
        picture = firefox_screenshot(self, self.url, "firefox-compared.png")
        colours = {picture.getpixel((x, y)) for x in range(0, 920, 2)
                   for y in range(0, 420, 2)}
        self.assertTrue(any(near(c, self.BASELINE, 8) for c in colours))
        self.assertTrue(any(near(c, self.CANDIDATE, 8) for c in colours))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
