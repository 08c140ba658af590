// label_time.cc: the three forms of a time, tried at each place one may
// begin.
#include "reader/time/label_time.h"

#include <cstddef>

namespace {

// Walks a label from left to right and, at each place where a word or number may start, lets iso,
// syslog and epochSeconds try to read a time there with a Cursor of their own; the first success
// ends the search. The Cursor's steps leave its place alone when they fail, so a reader can try an
// optional part and go on. Each reader fills found just when it succeeds, so a failed try leaves
// nothing behind for the next. A yearless result needs inYear before it has an instant.
constexpr int64_t kDay = 86400;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetterOrDigit(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Reads the label from one place on; each step moves on only where it
// matches.
class Cursor {
 public:
  Cursor(std::string_view text, size_t at) : text_(text), at_(at) {}

  // Takes exactly count digits or none: value and the place change only after the last digit has
  // matched. The counts used here, up to ten, stay far inside int64_t.
  bool digits(int count, int64_t *value) {
    if (at_ + static_cast<size_t>(count) > text_.size()) return false;
    int64_t number = 0;
    for (int i = 0; i < count; ++i) {
      const char c = text_[at_ + static_cast<size_t>(i)];
      if (!isDigit(c)) return false;
      number = number * 10 + (c - '0');
    }
    at_ += static_cast<size_t>(count);
    *value = number;
    return true;
  }
  bool one(char c) {
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  bool oneOf(const char *choices) {
    for (const char *c = choices; *c != '\0'; ++c) {
      if (one(*c)) return true;
    }
    return false;
  }
  bool peekDigit() const { return at_ < text_.size() && isDigit(text_[at_]); }
  // Nothing that would go on a word or a number.
  bool atEnd() const {
    return at_ >= text_.size() || !isLetterOrDigit(text_[at_]);
  }
  // A part of a second after '.' or ',', if any: at most nine digits kept.
  bool fraction(uint32_t *nanoseconds, uint8_t *digits) {
    const size_t start = at_;
    // A point with no digit after it belongs to the text, so the place goes back before it: the
    // stop in "10:00:00. Done" is no fraction.
    if (!oneOf(".,") || !peekDigit()) {
      at_ = start;
      return false;
    }
    uint32_t part = 0;
    uint8_t kept = 0;
    while (peekDigit()) {
      // Further digits are passed over, not rounded: .1234567891 keeps 123456789. Nine digits also
      // fit uint32_t.
      if (kept < 9) {
        part = part * 10 + static_cast<uint32_t>(text_[at_] - '0');
        ++kept;
      }
      ++at_;
    }
    // Scales the kept digits to nanoseconds: .25 has kept 2 and part 25, and seven tens make
    // 250000000.
    for (uint8_t i = kept; i < 9; ++i) part *= 10;
    *nanoseconds = part;
    *digits = kept;
    return true;
  }
  size_t at() const { return at_; }
  void to(size_t at) { at_ = at; }

 private:
  std::string_view text_;
  size_t at_;
};

// hh:mm[:ss], as seconds of the day; a leap second is taken.
bool clock(Cursor *cursor, bool secondsNeeded, int64_t *secondOfDay) {
  int64_t hour = 0;
  int64_t minute = 0;
  int64_t second = 0;
  if (!cursor->digits(2, &hour) || !cursor->one(':') ||
      !cursor->digits(2, &minute)) {
    return false;
  }
  const size_t beforeSeconds = cursor->at();
  if (!cursor->one(':') || !cursor->digits(2, &second)) {
    if (secondsNeeded) return false;
    // Puts back a colon with no two digits after it, so that "10:00:" is read as 10:00 and ends
    // there.
    cursor->to(beforeSeconds);
  }
  // A second of 60 is carried by the sum: 23:59:60 gives 86400, the next day's midnight.
  if (hour > 23 || minute > 59 || second > 60) return false;
  *secondOfDay = hour * 3600 + minute * 60 + second;
  return true;
}

// The month is checked first, as daysInMonth answers 31 for a number that is no month.
bool validDate(int64_t year, int64_t month, int64_t day) {
  return month >= 1 && month <= 12 && day >= 1 &&
         day <= daysInMonth(year, static_cast<unsigned>(month));
}

// Z, or an offset of hours and minutes, with or without a colon; after a
// space, an offset with its minutes alone (+0100, +01:00), as "+05 items"
// may be a count.
void zone(Cursor *cursor, LogTime *time) {
  if (cursor->oneOf("Zz")) {
    time->zone = LogTime::Zone::utc;
    return;
  }
  const size_t start = cursor->at();
  const bool spaced = cursor->one(' ');
  const bool east = cursor->one('+');
  if (!east && !cursor->one('-')) {
    cursor->to(start);
    return;
  }
  int64_t hours = 0;
  int64_t minutes = 0;
  if (!cursor->digits(2, &hours)) {
    cursor->to(start);
    return;
  }
  const size_t afterHours = cursor->at();
  const bool colon = cursor->one(':');
  const bool withMinutes = cursor->digits(2, &minutes);
  if (!withMinutes) {
    // After "+01:" the colon is given back and the hours stand alone; without a colon the failed
    // digits has not moved the place.
    cursor->to(colon ? afterHours : cursor->at());
    minutes = 0;
  }
  // The whole offset is dropped if one part is wrong: +2400 and +01000 leave the time without a
  // zone, and the sign then ends it.
  if (hours > 23 || minutes > 59 || (spaced && !withMinutes) ||
      !cursor->atEnd()) {
    cursor->to(start);
    return;
  }
  // Hours and minutes take the sign together: -0330 is -(3 * 60 + 30) = -210.
  time->zone = LogTime::Zone::offset;
  time->offsetMinutes =
      static_cast<int32_t>((hours * 60 + minutes) * (east ? 1 : -1));
}

bool iso(std::string_view label, size_t at, LabelTime *found) {
  Cursor cursor(label, at);
  int64_t year = 0;
  int64_t month = 0;
  int64_t day = 0;
  int64_t second = 0;
  if (!cursor.digits(4, &year) || !cursor.one('-') ||
      !cursor.digits(2, &month) || !cursor.one('-') ||
      !cursor.digits(2, &day) || !cursor.oneOf("Tt ") ||
      !clock(&cursor, false, &second) || !validDate(year, month, day)) {
    return false;
  }
  LogTime time;
  cursor.fraction(&time.nanoseconds, &time.fractionDigits);
  zone(&cursor, &time);
  // A letter or digit after the zone refuses the whole time, as in 10:00:00ZZ.
  if (!cursor.atEnd()) return false;
  time.local = daysFromCivil(year, static_cast<unsigned>(month),
                             static_cast<unsigned>(day)) *
                   kDay +
               second;
  found->kind = LabelTime::Kind::dated;
  found->dated = time;
  return true;
}

bool syslog(std::string_view label, size_t at, LabelTime *found) {
  static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  if (at + 3 > label.size()) return false;
  const std::string_view name = label.substr(at, 3);
  const size_t index = std::string_view(kMonths).find(name);
  // A match must start on a month: "anF" is found at index 1, across Jan and Feb, and is refused;
  // Dec at 33 gives month 12.
  if (index == std::string_view::npos || index % 3 != 0) return false;
  Cursor cursor(label, at + 3);
  if (!cursor.one(' ')) return false;
  cursor.one(' ');
  int64_t day = 0;
  // Two digits are tried first, or 18 would be read as 1 and stop at the 8.
  if (!cursor.digits(2, &day) && !cursor.digits(1, &day)) return false;
  YearlessTime time;
  time.month = static_cast<unsigned>(index / 3 + 1);
  // 2000 is a leap year, so February 29 passes until a year is known.
  if (!cursor.one(' ') || !clock(&cursor, true, &time.secondOfDay) || day < 1 ||
      day > daysInMonth(2000, time.month)) {
    return false;
  }
  time.day = static_cast<unsigned>(day);
  cursor.fraction(&time.nanoseconds, &time.fractionDigits);
  if (!cursor.atEnd()) return false;
  // ctime's form ends with the year.
  const size_t afterTime = cursor.at();
  int64_t year = 0;
  // A number that gives no year for this date, as 20261, or 2025 after Feb 29, leaves the time
  // yearless.
  if (cursor.one(' ') && cursor.digits(4, &year) && cursor.atEnd() &&
      inYear(time, year, &found->dated)) {
    found->kind = LabelTime::Kind::dated;
    return true;
  }
  cursor.to(afterTime);
  found->kind = LabelTime::Kind::yearless;
  found->yearless = time;
  return true;
}

bool epochSeconds(std::string_view label, size_t at, LabelTime *found) {
  // Not the digits after a point, a sign or a colon, of another number.
  if (at > 0 &&
      std::string_view(".,:+-").find(label[at - 1]) != std::string_view::npos) {
    return false;
  }
  Cursor cursor(label, at);
  int64_t seconds = 0;
  // findLabelTime keeps at inside label, so label[at] can be read. A longer number, such as a
  // count of milliseconds, is refused by atEnd below.
  if (label[at] == '0' || !cursor.digits(10, &seconds)) return false;
  LogTime time;
  cursor.fraction(&time.nanoseconds, &time.fractionDigits);
  if (!cursor.atEnd()) return false;
  time.local = seconds;
  time.zone = LogTime::Zone::utc;
  found->kind = LabelTime::Kind::dated;
  found->dated = time;
  return true;
}

}  // namespace

LabelTime findLabelTime(std::string_view label) {
  LabelTime found;
  for (size_t at = 0; at < label.size(); ++at) {
    // A time may not start inside a word or number: in 12026-12-18 the 2026 follows a digit and is
    // not tried.
    if (at > 0 && isLetterOrDigit(label[at - 1])) continue;
    if (iso(label, at, &found) || syslog(label, at, &found) ||
        epochSeconds(label, at, &found)) {
      return found;
    }
  }
  return LabelTime{};
}

bool inYear(const YearlessTime &time, int64_t year, LogTime *dated) {
  // Checked before dated is written, so a false return leaves it as it was.
  if (time.day > daysInMonth(year, time.month)) return false;
  *dated = LogTime{};
  dated->local =
      daysFromCivil(year, time.month, time.day) * kDay + time.secondOfDay;
  dated->nanoseconds = time.nanoseconds;
  dated->fractionDigits = time.fractionDigits;
  return true;
}
