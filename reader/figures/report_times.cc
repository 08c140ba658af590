// report_times.cc: a year for each time without one, and the first time
// that goes back.
#include "reader/figures/report_times.h"

#include <cstdint>

#include "reader/log/found_time.h"

namespace {

constexpr int64_t kDay = 86400;
// A time without a zone may lie up to a day either side of a UTC one.
constexpr int64_t kZoneSlack = kDay;

int64_t yearOfLocal(int64_t local) {
  int64_t year = 0;
  unsigned month = 0;
  unsigned day = 0;
  civilFromDays(local / kDay - (local % kDay < 0), &year, &month, &day);
  return year;
}

}  // namespace

void ReportTimes::beginFile(int64_t latest, bool modified) {
  latest_ = latest;
  modified_ = modified;
}

int64_t ReportTimes::yearOf(const YearlessTime &time, const LogReport &report) {
  LogTime candidate;
  if (dated_) {
    // The year, of the one before, its own and the one after, nearest.
    const int64_t near = dated_->local;
    const int64_t year = yearOfLocal(near);
    int64_t best = year;
    int64_t bestDistance = INT64_MAX;
    for (int64_t y = year - 1; y <= year + 1; ++y) {
      if (!inYear(time, y, &candidate)) continue;
      const int64_t distance = candidate.local < near ? near - candidate.local
                                                      : candidate.local - near;
      if (distance < bestDistance) {
        best = y;
        bestDistance = distance;
      }
    }
    return best;
  }
  const int64_t bound = latest_ + kZoneSlack;
  int64_t year = yearOfLocal(bound);
  // February 29 waits for a leap year, at most eight years back.
  for (int64_t y = year; y >= year - 8; --y) {
    if (inYear(time, y, &candidate) && candidate.local <= bound) {
      year = y;
      break;
    }
  }
  if (!yearTold_) {
    yearTold_ = true;
    err_("tarquellon-read: " + reportPlace(report) +
         ": times without a year are taken to be in " + std::to_string(year) +
         ", by " +
         (modified_ ? "the file's modification date" : "today's date") + "\n");
  }
  return year;
}

std::optional<LogTime> ReportTimes::timeOf(const LogReport &report) {
  return timeOf(report, foundTime(report));
}

std::optional<LogTime> ReportTimes::timeOf(const LogReport &report,
                                           const LabelTime &found) {
  LogTime time;
  switch (found.kind) {
    case LabelTime::Kind::none:
      return std::nullopt;
    case LabelTime::Kind::dated:
      time = found.dated;
      dated_ = time;
      break;
    case LabelTime::Kind::yearless:
      // February 29 far from a leap year is no time.
      if (!inYear(found.yearless, yearOf(found.yearless, report), &time)) {
        return std::nullopt;
      }
      break;
  }
  if (previous_ && time.before(*previous_) && !backTold_) {
    backTold_ = true;
    err_("tarquellon-read: the times go back: " + reportPlace(report) + " at " +
         isoTimeText(time) + ", after " + reportPlace(previousPlace_) + " at " +
         isoTimeText(*previous_) + " (the first time they do)\n");
  }
  previous_ = time;
  // The place is named only where the times go back: kept, not written.
  previousPlace_.number = report.number;
  if (previousPlace_.file != report.file) previousPlace_.file = report.file;
  previousPlace_.line = report.line;
  return time;
}
