// json_writer_test.cc: one JSON object a line, each string from the log
// escaped and made UTF-8, null where a figure is not, the figures at their
// widest, and each report's file named rightly as the files change.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlohmann/json.hpp"
#include "reader/rows/row_writers.h"
#include "reader/rows/writer_test_util.h"
#include "reader/text/text_escape.h"
#include "reader/time/log_time.h"

namespace {

std::string row(const RowWriter &writer, const LogReport &report,
                const ReportFigures &figures) {
  std::string out;
  writer.row(report, figures, &out);
  return out;
}

// Whether text is UTF-8 with no control character but its last, the line
// end: what a reader of JSON Lines takes a line by.
bool oneLineOfUtf8(const std::string &text) {
  if (text.empty() || text.back() != '\n') return false;
  for (size_t at = 0; at + 1 < text.size();) {
    uint32_t code = 0;
    const size_t length = utf8Sequence(text, at, &code);
    if (length == 0 || code < 0x20) return false;
    at += length;
  }
  return true;
}

TEST(JsonWriter, WritesNoHeader) {
  std::string header;
  jsonWriter({})->header(&header);
  EXPECT_EQ(header, "");
}

// A row in full: its keys in their order, counts and bytes as exact
// integers, and null for what a report does not have.
TEST(JsonWriter, WritesEachReportsFigures) {
  struct Case {
    const char *name;
    LogReport report;
    std::string row;
  };
  LogReport limited = reportOf({{0x10000000, 0x40000000}}, "x");
  limited.limits = {"RLIMIT_AS, vm.max_map_count", true, 0x8000000, true, 4095};
  LogReport cut = reportOf({{0x10000000, 0x20000000}}, "x");
  cut.status = ReportStatus::cutOff;
  cut.reason = "no \"End\" line";
  LogReport damaged = reportOf({}, "");
  damaged.status = ReportStatus::damaged;  // and no reason given
  LogReport widest = reportOf({{0, UINT64_MAX}}, "x");
  widest.number = UINT64_MAX;
  widest.line = UINT64_MAX;
  widest.limits = {"vm.max_map_count", false, 0, true, UINT64_MAX};
  LogReport noneLeft = reportOf({{0x10000000, 0x20000000}}, "x");
  noneLeft.limits = {"vm.max_map_count", false, 0, true, 0};
  const std::vector<Case> cases = {
      {"a report of no region", reportOf({}, ""),
       R"({"report":1,"file":"log.txt","line":7,"label":"","status":"whole",)"
       R"("reason":null,"regions":[],"total":0,"largest":0,)"
       R"("largest_start":null,"limit":null,"mappable":0,)"
       R"("mappings_left":null,"time":null})"},
      {"a 32-bit report",
       reportOf({{0x10000000, 0x20000000}, {0x40000000, 0x80000000}}, "10:00"),
       R"({"report":1,"file":"log.txt","line":7,"label":"10:00",)"
       R"("status":"whole","reason":null,"regions":[{"start":268435456,)"
       R"("end":536870912},{"start":1073741824,"end":2147483648}],)"
       R"("total":1342177280,"largest":1073741824,)"
       R"("largest_start":1073741824,"limit":null,"mappable":1073741824,)"
       R"("mappings_left":null,"time":null})"},
      {"the widest address",
       reportOf({{0xFFFFFFFFFFFF0000, 0xFFFFFFFFFFFFF000}}, "x"),
       R"({"report":1,"file":"log.txt","line":7,"label":"x","status":"whole",)"
       R"("reason":null,"regions":[{"start":18446744073709486080,)"
       R"("end":18446744073709547520}],"total":61440,"largest":61440,)"
       R"("largest_start":18446744073709486080,"limit":null,)"
       R"("mappable":61440,"mappings_left":null,"time":null})"},
      {"both limits", limited,
       R"({"report":1,"file":"log.txt","line":7,"label":"x","status":"whole",)"
       R"("reason":null,"regions":[{"start":268435456,"end":1073741824}],)"
       R"("total":805306368,"largest":805306368,"largest_start":268435456,)"
       R"("limit":"RLIMIT_AS, vm.max_map_count","mappable":134217728,)"
       R"("mappings_left":4095,"time":null})"},
      {"no mapping left: 0, not null", noneLeft,
       R"({"report":1,"file":"log.txt","line":7,"label":"x","status":"whole",)"
       R"("reason":null,"regions":[{"start":268435456,"end":536870912}],)"
       R"("total":268435456,"largest":268435456,"largest_start":268435456,)"
       R"("limit":"vm.max_map_count","mappable":268435456,)"
       R"("mappings_left":0,"time":null})"},
      {"cut off, with its reason", cut,
       R"({"report":1,"file":"log.txt","line":7,"label":"x",)"
       R"("status":"cut off","reason":"no \"End\" line","regions":[{)"
       R"("start":268435456,"end":536870912}],"total":268435456,)"
       R"("largest":268435456,"largest_start":268435456,"limit":null,)"
       R"("mappable":268435456,"mappings_left":null,"time":null})"},
      {"damaged, with no reason: an empty one, never null", damaged,
       R"({"report":1,"file":"log.txt","line":7,"label":"",)"
       R"("status":"damaged","reason":"","regions":[],"total":0,)"
       R"("largest":0,"largest_start":null,"limit":null,"mappable":0,)"
       R"("mappings_left":null,"time":null})"},
      {"the widest figures", widest,
       R"({"report":18446744073709551615,"file":"log.txt",)"
       R"("line":18446744073709551615,"label":"x","status":"whole",)"
       R"("reason":null,"regions":[{"start":0,"end":18446744073709551615}],)"
       R"("total":18446744073709551615,"largest":18446744073709551615,)"
       R"("largest_start":0,"limit":"vm.max_map_count",)"
       R"("mappable":18446744073709551615,)"
       R"("mappings_left":18446744073709551615,"time":null})"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string shown =
        row(*jsonWriter({}), c.report, figuresOf(c.report, 0));
    EXPECT_EQ(shown, c.row + "\n");
    EXPECT_TRUE(nlohmann::json::accept(shown));
  }
}

// fits where it is asked for, before the time, and the time as the log
// wrote it, or null.
TEST(JsonWriter, WritesFitsAndTheTime) {
  struct Case {
    const char *name;
    std::optional<uint64_t> fits;
    std::optional<LogTime> time;
    std::string end;  // the row from "mappings_left"
  };
  const int64_t day = daysFromCivil(2026, 12, 18) * 86400;
  const std::vector<Case> cases = {
      {"neither", std::nullopt, std::nullopt,
       R"("mappings_left":null,"time":null})"},
      {"no fits", 0, std::nullopt,
       R"("mappings_left":null,"fits":0,"time":null})"},
      {"the most fits", UINT64_MAX, std::nullopt,
       R"("mappings_left":null,"fits":18446744073709551615,"time":null})"},
      {"a time with its offset and a part of a second", std::nullopt,
       LogTime{day + 36000, 250000000, 3, LogTime::Zone::offset, -90},
       R"("mappings_left":null,"time":"2026-12-18T10:00:00.250-01:30"})"},
      {"fits and a time in UTC", 3,
       LogTime{day + 36000, 0, 0, LogTime::Zone::utc, 0},
       R"("mappings_left":null,"fits":3,"time":"2026-12-18T10:00:00Z"})"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const LogReport report = reportOf({{0x10000000, 0x20000000}}, "x");
    ReportFigures figures = figuresOf(report, 0);
    figures.fits = c.fits.value_or(0);
    figures.time = c.time;
    RowOptions options;
    options.fits = c.fits.has_value();
    const std::string shown = row(*jsonWriter(options), report, figures);
    ASSERT_GE(shown.size(), c.end.size() + 1);
    EXPECT_EQ(shown.substr(shown.size() - c.end.size() - 1), c.end + "\n");
  }
}

// Every string from the log (the file's name, the label, the reason, the
// limits' names) escaped where JSON needs it, the rest as it stands, and
// each maximal subpart that is not UTF-8 as one U+FFFD: the line is one
// line of UTF-8 that reads back as the text made valid.
TEST(JsonWriter, EscapesEachStringFromTheLog) {
  struct Case {
    const char *name;
    std::string text;
    std::string json;  // as the row writes it
    std::string read;  // as a JSON reader gets it back
  };
  const std::vector<Case> cases = {
      {"plain", "10:00 app", R"("10:00 app")", "10:00 app"},
      {"a quote", "say \"hi\"", R"("say \"hi\"")", "say \"hi\""},
      {"a backslash", "C:\\logs\\x", R"("C:\\logs\\x")", "C:\\logs\\x"},
      {"line ends and a tab", "a\r\nb\tc", R"("a\r\nb\tc")", "a\r\nb\tc"},
      {"the other controls", std::string("\x00\x01\x08\x0C\x1B\x1F", 6),
       R"("\u0000\u0001\b\f\u001b\u001f")",
       std::string("\x00\x01\x08\x0C\x1B\x1F", 6)},
      {"DEL and a C1 control, which JSON lets stand", "\x7F\u0085",
       "\"\x7F\u0085\"", "\x7F\u0085"},
      {"UTF-8 of two, three and four bytes", "\u00E9\u20AC\U0001F600",
       "\"\u00E9\u20AC\U0001F600\"", "\u00E9\u20AC\U0001F600"},
      {"the line separators JSON lets stand", "\u2028\u2029",
       "\"\u2028\u2029\"", "\u2028\u2029"},
      {"markup, which only the page escapes", "</script>", R"("</script>")",
       "</script>"},
      {"a byte that is not UTF-8",
       "a\xFF"
       "b",
       "\"a\uFFFD"
       "b\"",
       "a\uFFFD"
       "b"},
      {"a sequence cut short, one U+FFFD", "cut\xE2\x80", "\"cut\uFFFD\"",
       "cut\uFFFD"},
      {"a sequence cut short at the end of a quote", "\xE2\x80\"",
       "\"\uFFFD\\\"\"", "\uFFFD\""},
      {"an overlong form, two", "\xC0\xAF", "\"\uFFFD\uFFFD\"", "\uFFFD\uFFFD"},
      {"a surrogate, three", "\xED\xA0\x80", "\"\uFFFD\uFFFD\uFFFD\"",
       "\uFFFD\uFFFD\uFFFD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "\"\uFFFD\uFFFD\uFFFD\uFFFD\"",
       "\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"a control beside bytes not UTF-8", "\x01\xFF",
       R"("\u0001)"
       "\uFFFD\"",
       "\x01\uFFFD"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    LogReport report = reportOf({}, c.text);
    report.file = c.text;
    report.status = ReportStatus::damaged;
    report.reason = c.text;
    report.limits.names = c.text;
    const std::string shown =
        row(*jsonWriter({}), report, figuresOf(report, 0));
    EXPECT_TRUE(oneLineOfUtf8(shown)) << shown;
    for (const char *key : {"file", "label", "reason", "limit"}) {
      SCOPED_TRACE(key);
      const std::string written = "\"" + std::string(key) + "\":" + c.json;
      EXPECT_NE(shown.find(written), std::string::npos) << shown;
    }
    const auto object = nlohmann::json::parse(shown);
    for (const char *key : {"file", "label", "reason", "limit"}) {
      SCOPED_TRACE(key);
      EXPECT_EQ(object[key], c.read);
    }
  }
}

// A file's name is escaped once for all of its reports: each report still
// names its own file, whichever came before it, the empty name among
// them.
TEST(JsonWriter, NamesEachReportsFile) {
  const std::unique_ptr<RowWriter> json = jsonWriter({});
  const std::vector<std::string> files = {
      "", "",     "a.log", "a.log", "b \"x\".log", "a.log",
      "", "\xFF", "\xFE",  "-",     "\xFF",        "a.log",
  };
  for (const std::string &file : files) {
    SCOPED_TRACE(file);
    LogReport report = reportOf({}, "");
    report.file = file;
    std::string valid;
    appendValidUtf8(&valid, file);
    EXPECT_EQ(
        nlohmann::json::parse(row(*json, report, figuresOf(report, 0)))["file"],
        valid);
  }
}

}  // namespace
