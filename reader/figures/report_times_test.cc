// report_times_test.cc: the year of a time written without one, and times
// that go back, over the reports of a log.
#include "reader/figures/report_times.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// 2027-01-05T12:00:00Z and 2026-12-18T09:00:00Z.
constexpr int64_t kJanuary5 = 1799150400;
constexpr int64_t kDecember18 = 1797584400;

// One entry in times for each label, in their order; err joins every message written while they
// were read.
struct Timed {
  std::vector<std::string> times;  // ISO text, or "" for none
  std::string err;
};

// The times of reports with these labels, in a file of that latest time.
Timed timesOf(const std::vector<std::string> &labels, int64_t latest,
              bool modified = true) {
  Timed timed;
  // The writer holds a reference to timed, so timed is declared first and outlives times.
  ReportTimes times([&timed](const std::string &text) { timed.err += text; });
  times.beginFile(latest, modified);
  // One report is changed in place for each label: ReportTimes copies the number, file and line it
  // needs later, so this does not disturb the place it remembers.
  LogReport report;
  report.file = "log.txt";
  for (const std::string &label : labels) {
    ++report.number;
    // Line and number differ, so a message that mixes them up fails: report 3 is at log.txt:30.
    report.line = report.number * 10;
    report.label = label;
    const std::optional<LogTime> time = times.timeOf(report);
    timed.times.push_back(time ? isoTimeText(*time) : "");
  }
  return timed;
}

// Without a dated label the bound is the file's time plus a day. For December 18 09:00 that is
// December 19 09:00, so December 18 10:00 stays in 2026 and December 20 falls back to 2025. After
// a dated label the nearest year wins, and the file's time no longer counts.
TEST(ReportTimes, GivesATimeWithoutAYearTheYearThatFits) {
  struct Case {
    std::string name;
    std::vector<std::string> labels;
    int64_t latest;
    std::vector<std::string> times;
  };
  // Where a dated label comes first, the file's time is set to mislead: by it alone, December 31
  // in the fifth case would be in 2027, and January 1 in the sixth in 2026. In the seventh, the
  // 2020 label would give 2019, as December 18, 2019 is nearer June 1, 2020 than December 18, 2020
  // is.
  const std::vector<Case> cases = {
      {"the year of the file's date, and the one before where the day "
       "comes after it",
       {"Dec 31 23:00:00", "Jan 02 10:00:00"},
       kJanuary5,
       {"2026-12-31T23:00:00", "2027-01-02T10:00:00"}},
      {"the file's day itself, whatever its zone",
       {"Dec 18 10:00:00"},
       kDecember18,
       {"2026-12-18T10:00:00"}},
      {"two days after the file's date is the year before",
       {"Dec 20 10:00:00"},
       kDecember18,
       {"2025-12-20T10:00:00"}},
      {"February 29 in the last leap year",
       {"Feb 29 10:00:00"},
       kJanuary5,
       {"2024-02-29T10:00:00"}},
      {"a dated time before it gives the year nearest it",
       {"2027-01-01T00:00:10Z", "Dec 31 23:59:50", "Jan 01 00:01:00"},
       kJanuary5 + 400 * 86400,
       {"2027-01-01T00:00:10Z", "2026-12-31T23:59:50", "2027-01-01T00:01:00"}},
      {"a day after a dated December 31 is in the year after",
       {"2026-12-31T23:00:00", "Jan  1 00:30:00"},
       kDecember18,
       {"2026-12-31T23:00:00", "2027-01-01T00:30:00"}},
      {"the last dated time read, not the first",
       {"2020-06-01T00:00:00Z", "2026-12-01T00:00:00Z", "Dec 18 10:00:00"},
       kJanuary5,
       {"2020-06-01T00:00:00Z", "2026-12-01T00:00:00Z", "2026-12-18T10:00:00"}},
      {"a label without a time has none",
       {"app:", "Dec 18 10:00:00"},
       kDecember18,
       {"", "2026-12-18T10:00:00"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(timesOf(c.labels, c.latest).times, c.times);
  }
}

// The year is told only when it comes from the file's time, and once for each ReportTimes. timesOf
// makes a new one, so each call here starts with nothing told.
TEST(ReportTimes, SaysOnceWhereAYearWasTakenFrom) {
  // Two labels lack a year, yet the message names the first alone; the label without a time adds
  // nothing.
  const Timed file =
      timesOf({"Dec 17 10:00:00", "Dec 18 10:00:00", "app:"}, kDecember18);
  EXPECT_EQ(file.err,
            "tarquellon-read: report 1 (log.txt:10): times without a year "
            "are taken to be in 2026, by the file's modification date\n");
  // False stands for input without a modification date, which changes only the end of the message.
  const Timed pipe = timesOf({"Jan 02 10:00:00"}, kJanuary5, false);
  EXPECT_EQ(pipe.err,
            "tarquellon-read: report 1 (log.txt:10): times without a year "
            "are taken to be in 2027, by today's date\n");
  // A year from a dated time in the log needs no word.
  EXPECT_EQ(timesOf({"2026-12-18T09:00:00", "Dec 18 10:00:00"}, kJanuary5).err,
            "");
}

// Each time is compared with the last one found, not with the latest so far. All labels that hold
// a time are dated, so no message about years mixes into err.
TEST(ReportTimes, NamesTheFirstTimeThatGoesBack) {
  struct Case {
    std::string name;
    std::vector<std::string> labels;
    std::string err;
  };
  // Zones are compared as instants: 10:00+01:00 is 09:00Z, which is before 09:30Z. A label without
  // a time returns before the remembered time and place are touched, so report 3 in the last case
  // is set against report 1.
  const std::vector<Case> cases = {
      {"forward, and the same time twice",
       {"2026-12-18 10:00:00", "2026-12-18 10:00:00", "2026-12-18 10:01:00"},
       ""},
      {"back, twice: the first is named",
       {"2026-12-18 10:00:00", "2026-12-18 10:02:00", "2026-12-18 10:01:00",
        "2026-12-18 09:00:00"},
       "tarquellon-read: the times go back: report 3 (log.txt:30) at "
       "2026-12-18T10:01:00, after report 2 (log.txt:20) at "
       "2026-12-18T10:02:00 (the first time they do)\n"},
      {"by a part of a second",
       {"2026-12-18 10:00:00.5", "2026-12-18 10:00:00.25"},
       "tarquellon-read: the times go back: report 2 (log.txt:20) at "
       "2026-12-18T10:00:00.25, after report 1 (log.txt:10) at "
       "2026-12-18T10:00:00.5 (the first time they do)\n"},
      {"an earlier hour of a zone further east is later",
       {"2026-12-18T10:00:00+01:00", "2026-12-18T09:30:00Z"},
       ""},
      {"a later hour of a zone further east is earlier",
       {"2026-12-18T09:30:00Z", "2026-12-18T10:00:00+01:00"},
       "tarquellon-read: the times go back: report 2 (log.txt:20) at "
       "2026-12-18T10:00:00+01:00, after report 1 (log.txt:10) at "
       "2026-12-18T09:30:00Z (the first time they do)\n"},
      {"against the last timed report, past those without a time",
       {"2026-12-18 10:00:00", "app:", "2026-12-18 09:59:59"},
       "tarquellon-read: the times go back: report 3 (log.txt:30) at "
       "2026-12-18T09:59:59, after report 1 (log.txt:10) at "
       "2026-12-18T10:00:00 (the first time they do)\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(timesOf(c.labels, kJanuary5).err, c.err);
  }
}

}  // namespace
