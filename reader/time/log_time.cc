// log_time.cc: the civil calendar by days, and times written as ISO 8601.
#include "reader/time/log_time.h"

namespace {

// Turns a date into a count of days and back, and writes a LogTime as text. Both ways count years
// from March, so that a leap day falls at the end of a year, and floor their divisions, so that
// times before 1970 work as later ones do. Times are compared by instant(), which takes the offset
// off, while appendIsoTime writes local and the zone as they stand.
constexpr int64_t kDay = 86400;

// C++ division rounds toward zero; this rounds down: -1 by 86400 gives -1, not 0.
int64_t floorDivide(int64_t value, int64_t by) {
  return value / by - (value % by != 0 && (value < 0) != (by < 0));
}

// Writes the lowest digits of value, with zeros in front: 7 in 2 digits is 07. value must not be
// negative, and digits is at most 20, the size of text.
void appendDigits(std::string *out, int64_t value, int digits) {
  char text[20];
  for (int i = digits - 1; i >= 0; --i) {
    text[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out->append(text, static_cast<size_t>(digits));
}

}  // namespace

double LogTime::instantSeconds() const {
  return static_cast<double>(instant()) +
         static_cast<double>(nanoseconds) / 1e9;
}

bool LogTime::before(const LogTime &other) const {
  const int64_t mine = instant();
  const int64_t theirs = other.instant();
  return mine < theirs || (mine == theirs && nanoseconds < other.nanoseconds);
}

// H. Hinnant's algorithms, over eras of 400 years.
int64_t daysFromCivil(int64_t year, unsigned month, unsigned day) {
  // January and February count as months 10 and 11 of the year before. For 1970-01-01 year is
  // 1969, era 4, yearOfEra 369 and dayOfYear 306, so dayOfEra is 135080 and the result 0.
  year -= month <= 2;
  const int64_t era = floorDivide(year, 400);
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear =
      (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t dayOfEra =
      yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

void civilFromDays(int64_t days, int64_t *year, unsigned *month,
                   unsigned *day) {
  days += 719468;
  const int64_t era = floorDivide(days, 146097);
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear =
      dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t shifted = (5 * dayOfYear + 2) / 153;  // from March
  *day = static_cast<unsigned>(dayOfYear - (153 * shifted + 2) / 5 + 1);
  *month = static_cast<unsigned>(shifted < 10 ? shifted + 3 : shifted - 9);
  *year = yearOfEra + era * 400 + (*month <= 2);
}

unsigned daysInMonth(int64_t year, unsigned month) {
  if (month == 2) {
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return leap ? 29 : 28;
  }
  return month == 4 || month == 6 || month == 9 || month == 11 ? 30 : 31;
}

void appendIsoTime(std::string *out, const LogTime &time) {
  const int64_t days = floorDivide(time.local, kDay);
  // Not negative, as days is floored: local -1 gives day -1 and second 86399, which is
  // 1969-12-31T23:59:59.
  const int64_t second = time.local - days * kDay;
  int64_t year = 0;
  unsigned month = 0;
  unsigned day = 0;
  civilFromDays(days, &year, &month, &day);
  if (year < 0 || year > 9999) {
    *out += year < 0 ? '-' : '+';
    appendDigits(out, year < 0 ? -year : year, year > 99999 ? 6 : 5);
  } else {
    appendDigits(out, year, 4);
  }
  *out += '-';
  appendDigits(out, month, 2);
  *out += '-';
  appendDigits(out, day, 2);
  *out += 'T';
  appendDigits(out, second / 3600, 2);
  *out += ':';
  appendDigits(out, second / 60 % 60, 2);
  *out += ':';
  appendDigits(out, second % 60, 2);
  if (time.fractionDigits > 0) {
    *out += '.';
    uint32_t part = time.nanoseconds;
    // Back to the digits as written: 250000000 with 3 digits is divided six times, to 250.
    for (int i = time.fractionDigits; i < 9; ++i) part /= 10;
    appendDigits(out, part, time.fractionDigits);
  }
  switch (time.zone) {
    case LogTime::Zone::none:
      break;
    case LogTime::Zone::utc:
      *out += 'Z';
      break;
    case LogTime::Zone::offset: {
      // The sign is taken from the whole offset, since -30 has 0 hours and would lose it: -00:30.
      const int32_t minutes =
          time.offsetMinutes < 0 ? -time.offsetMinutes : time.offsetMinutes;
      *out += time.offsetMinutes < 0 ? '-' : '+';
      appendDigits(out, minutes / 60, 2);
      *out += ':';
      appendDigits(out, minutes % 60, 2);
      break;
    }
  }
}

std::string isoTimeText(const LogTime &time) {
  std::string text;
  appendIsoTime(&text, time);
  return text;
}

LogTime timeAfter(const LogTime &time, int64_t seconds) {
  LogTime after = time;
  after.local += seconds;
  after.nanoseconds = 0;
  after.fractionDigits = 0;
  return after;
}
