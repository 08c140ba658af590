// label_time.h: finds the time in a report's label: the text a timestamp,
// a journal or ts puts before the report's words.
#ifndef TARQUELLON_READER_TIME_LABEL_TIME_H_
#define TARQUELLON_READER_TIME_LABEL_TIME_H_

#include <cstdint>
#include <string_view>

#include "reader/time/log_time.h"

// A time written without its year, as syslog, the journal and ts write it
// (Dec 18 10:00:00).
struct YearlessTime {
  unsigned month = 1;
  unsigned day = 1;
  int64_t secondOfDay = 0;
  uint32_t nanoseconds = 0;
  uint8_t fractionDigits = 0;
};

struct LabelTime {
  enum class Kind : uint8_t { none, dated, yearless };
  Kind kind = Kind::none;
  LogTime dated;          // for dated
  YearlessTime yearless;  // for yearless
};

// The first time in label, where one begins at its start or after a
// character that is neither a letter nor a digit, and ends before one:
// - ISO 8601, 2026-12-18T10:00:00 or with a space for T, seconds optional,
//   a part of a second after . or , and a zone of Z, +01:00, +0100 or +01,
//   or after a space +01:00 or +0100;
// - syslog's Dec 18 10:00:00 (the day may be padded with a space), with a
//   part of a second, and dated where a year follows, as ctime writes it;
// - seconds since the epoch, exactly 10 digits (from September 2001),
//   with a part of a second, in brackets or not, taken as UTC.
// A field out of its range (month 13, 25:00) is no time.
LabelTime findLabelTime(std::string_view label);

// The time in year; false where year has no such day (February 29).
bool inYear(const YearlessTime &time, int64_t year, LogTime *dated);

#endif  // TARQUELLON_READER_TIME_LABEL_TIME_H_
