// log_time.h: a time as a log writes it, in its own zone, and the calendar
// it is counted in.
#ifndef TARQUELLON_READER_TIME_LOG_TIME_H_
#define TARQUELLON_READER_TIME_LOG_TIME_H_

#include <cstdint>
#include <string>

struct LogTime {
  enum class Zone : uint8_t { none, utc, offset };

  // The wall-clock time as written: seconds since 1970-01-01T00:00:00 of
  // the same clock, and the part of a second.
  int64_t local = 0;
  uint32_t nanoseconds = 0;
  uint8_t fractionDigits = 0;  // as many as were written, up to 9
  Zone zone = Zone::none;      // none: the log's local time, zone untold
  int32_t offsetMinutes = 0;   // east of UTC, for Zone::offset

  // Seconds since the epoch; a time of no zone is counted as UTC, so that
  // the times of one log still order and subtract as its clock had them.
  int64_t instant() const { return local - int64_t{offsetMinutes} * 60; }
  // The instant with its part of a second.
  double instantSeconds() const;
  bool before(const LogTime &other) const;
};

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and
// back.
int64_t daysFromCivil(int64_t year, unsigned month, unsigned day);
void civilFromDays(int64_t days, int64_t *year, unsigned *month, unsigned *day);
// The days of month in year: 28 to 31.
unsigned daysInMonth(int64_t year, unsigned month);

// ISO 8601, as 2026-12-18T10:00:00.250+01:00: the written digits of a
// second, and the zone as written (Z, an offset, or none).
void appendIsoTime(std::string *out, const LogTime &time);
std::string isoTimeText(const LogTime &time);

// The time seconds after time (whole seconds), in time's own zone.
LogTime timeAfter(const LogTime &time, int64_t seconds);

#endif  // TARQUELLON_READER_TIME_LOG_TIME_H_
