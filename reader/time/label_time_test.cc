// label_time_test.cc: the time read from each form of label, and from
// labels that hold none.
#include "reader/time/label_time.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// What findLabelTime makes of a label: "" for no time, the ISO text of a
// dated time, and "yearless " and the ISO text in 2024 of one without its
// year.
std::string shown(const std::string &label) {
  const LabelTime found = findLabelTime(label);
  switch (found.kind) {
    case LabelTime::Kind::none:
      return "";
    case LabelTime::Kind::dated:
      return isoTimeText(found.dated);
    case LabelTime::Kind::yearless: {
      LogTime dated;
      if (!inYear(found.yearless, 2024, &dated)) return "yearless, not 2024";
      return "yearless " + isoTimeText(dated);
    }
  }
  return "?";
}

TEST(LabelTime, ReadsEachFormAndNoOther) {
  struct Case {
    std::string label;
    std::string time;
  };
  const std::vector<Case> cases = {
      // ISO 8601, with T or a space, a part of a second, a zone.
      {"2026-12-18T10:00:00", "2026-12-18T10:00:00"},
      {"2026-12-18 10:00:00", "2026-12-18T10:00:00"},
      {"2026-12-18t10:00:00z", "2026-12-18T10:00:00Z"},
      {"2026-12-18T10:00:00Z", "2026-12-18T10:00:00Z"},
      {"2026-12-18T10:00:00.123456+01:00", "2026-12-18T10:00:00.123456+01:00"},
      {"2026-12-18 10:00:00,5 INFO", "2026-12-18T10:00:00.5"},
      {"2026-12-18T10:00:00-0330", "2026-12-18T10:00:00-03:30"},
      {"2026-12-18T10:00:00+00:00", "2026-12-18T10:00:00+00:00"},
      {"2026-12-18T10:00:00-00:00", "2026-12-18T10:00:00+00:00"},
      {"2026-12-18T10:00:00-00:30", "2026-12-18T10:00:00-00:30"},
      {"2026-12-18T10:00+01", "2026-12-18T10:00:00+01:00"},
      {"2026-12-18T10:00:00.1234567891Z", "2026-12-18T10:00:00.123456789Z"},
      {"2026-12-18T23:59:60Z", "2026-12-19T00:00:00Z"},
      {"2026-12-18T10:00:00+01:00:", "2026-12-18T10:00:00+01:00"},
      {"2026-12-18T10:00:00+1", "2026-12-18T10:00:00"},
      // An offset after a space, with its minutes.
      {"2026-10-25 02:00:00 +0100", "2026-10-25T02:00:00+01:00"},
      {"2026-10-25 02:00:00.5 -05:30 app:", "2026-10-25T02:00:00.5-05:30"},
      {"2026-10-25 02:00:00 +05 items", "2026-10-25T02:00:00"},
      {"2026-10-25 02:00:00 +01:", "2026-10-25T02:00:00"},
      {"2026-10-25 02:00:00 +2400", "2026-10-25T02:00:00"},
      {"2026-10-25 02:00:00 +01000", "2026-10-25T02:00:00"},
      {"2026-10-25 02:00:00  +0100", "2026-10-25T02:00:00"},
      {"[2026-12-18 10:00:00] app[42]:", "2026-12-18T10:00:00"},
      {"app: 2026-12-18T10:00:00Z", "2026-12-18T10:00:00Z"},
      {"2024-02-29 10:00:00", "2024-02-29T10:00:00"},
      // Fields out of range, and digits run on: no time.
      {"2026-02-29 10:00:00", ""},
      {"2026-13-18 10:00:00", ""},
      {"2026-12-32 10:00:00", ""},
      {"2026-12-18 24:00:00", ""},
      {"2026-12-18 10:60:00", ""},
      {"12026-12-18 10:00:00", ""},
      {"2026-12-18 10:00:001", ""},
      {"2026-12-18T10:00:00ZZ", ""},
      {"2026-12-18", ""},
      {"2026/12/18 10:00:00", ""},
      // Syslog, the journal and ts: no year, but ctime's.
      {"Dec 18 10:00:00", "yearless 2024-12-18T10:00:00"},
      {"Dec  8 10:00:00 host app[42]:", "yearless 2024-12-08T10:00:00"},
      {"Dec 08 10:00:00.250 host", "yearless 2024-12-08T10:00:00.250"},
      {"Jan 1 00:00:00", "yearless 2024-01-01T00:00:00"},
      {"Feb 29 10:00:00", "yearless 2024-02-29T10:00:00"},
      {"<13>Dec 18 10:00:00 host", "yearless 2024-12-18T10:00:00"},
      {"Fri Dec 18 10:00:00 2026", "2026-12-18T10:00:00"},
      {"Dec 18 10:00:00 20261", "yearless 2024-12-18T10:00:00"},
      {"Feb 30 10:00:00", ""},
      {"Dec 00 10:00:00", ""},
      {"Dex 18 10:00:00", ""},
      {"dec 18 10:00:00", ""},
      {"xDec 18 10:00:00", ""},
      {"anF  1 00:00:00", ""},
      {"Dec 18 10:00", ""},
      {"Dec 18 10:00:00x", ""},
      // Seconds since the epoch: ten digits, with a part of a second.
      {"1766052000", "2025-12-18T10:00:00Z"},
      {"[1766052000.123] app:", "2025-12-18T10:00:00.123Z"},
      {"1766052000.5 host", "2025-12-18T10:00:00.5Z"},
      {"ts=1766052000", "2025-12-18T10:00:00Z"},
      {"1766052000123", ""},
      {"176605200", ""},
      {"0766052000", ""},
      {"3.1766052000", ""},
      {"-1766052000", ""},
      {"[ 1234.567890]", ""},
      {"0x1766052000", ""},
      {"id1766052000", ""},
      // The first time in the label.
      {"2026-12-18T10:00:00Z then Dec 18 11:00:00", "2026-12-18T10:00:00Z"},
      {"Dec 18 11:00:00 then 2026-12-18T10:00:00Z",
       "yearless 2024-12-18T11:00:00"},
      {"job 1766052000 at 2026-12-18 10:00:00", "2025-12-18T10:00:00Z"},
      {"2026-13-01 10:00:00 or 2026-12-18 10:00:00", "2026-12-18T10:00:00"},
      // No time at all.
      {"", ""},
      {"10:00", ""},
      {"app[1234]:", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(shown(c.label), c.time);
  }
}

TEST(LabelTime, CountsInstantsAcrossZones) {
  // One instant, written in three zones; a time of no zone counts as UTC.
  const std::vector<std::string> labels = {
      "2026-12-18T10:00:00Z", "2026-12-18T11:00:00+01:00",
      "2026-12-18T06:30:00-0330", "2026-12-18 10:00:00", "1797588000"};
  for (const std::string &label : labels) {
    SCOPED_TRACE(label);
    const LabelTime found = findLabelTime(label);
    ASSERT_EQ(found.kind, LabelTime::Kind::dated);
    EXPECT_EQ(found.dated.instant(), 1797588000);
  }
}

}  // namespace
