// series_ends.h: the first and last report of a series, by time where every
// report has one and as read where any has none, holding just the two.
#ifndef TARQUELLON_READER_FIGURES_SERIES_ENDS_H_
#define TARQUELLON_READER_FIGURES_SERIES_ENDS_H_

#include <optional>

#include "reader/time/log_time.h"

// Rotated files are often named newest first, and a log's lines may go
// back: where every report carries a time, the first is the earliest and
// the last the latest. Of equal times the first read is the earliest and
// the last read the latest, so that the ends do not hang on anything but
// the order read. One report without a time puts the whole series back in
// the order read, wherever it comes: the two read first and last are kept
// beside the two by time for that.
template <typename End>
class SeriesEnds {
 public:
  void add(const End &end, const std::optional<LogTime> &time) {
    const bool firstAdded = !any_;
    any_ = true;
    if (firstAdded) readFirst_ = end;
    readLast_ = end;
    if (!time) {
      timed_ = false;
      return;
    }
    if (!timed_) return;
    if (firstAdded || time->before(earliestTime_)) {
      earliest_ = end;
      earliestTime_ = *time;
    }
    if (firstAdded || !time->before(latestTime_)) {
      latest_ = end;
      latestTime_ = *time;
    }
  }

  bool any() const { return any_; }
  // Every report added had a time: the ends are by time.
  bool timed() const { return any_ && timed_; }
  // The ends; of no report added, End().
  const End &first() const { return timed() ? earliest_ : readFirst_; }
  const End &last() const { return timed() ? latest_ : readLast_; }

 private:
  bool any_ = false;
  bool timed_ = true;
  End readFirst_{};
  End readLast_{};
  End earliest_{};
  End latest_{};
  LogTime earliestTime_;
  LogTime latestTime_;
};

#endif  // TARQUELLON_READER_FIGURES_SERIES_ENDS_H_
