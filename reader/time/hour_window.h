// hour_window.h: the reports of the hour before the latest time read, in
// whatever order their times come: for each second, the lowest room.
#ifndef TARQUELLON_READER_TIME_HOUR_WINDOW_H_
#define TARQUELLON_READER_TIME_HOUR_WINDOW_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "reader/time/log_time.h"

constexpr int64_t kTrendSeconds = 3600;

struct TimedRoom {
  LogTime time;
  uint64_t report = 0;
  uint64_t room = 0;  // bytes
};

// One second of the window: its report of lowest room (the earliest of
// equal ones), its earliest report, and how many fell in it.
struct WindowSecond {
  int64_t second = 0;  // since the epoch
  uint64_t room = 0;
  uint32_t roomNanoseconds = 0;
  uint32_t firstNanoseconds = 0;
  uint64_t firstReport = 0;
  uint64_t reports = 0;  // 0: none yet
};

// Holds one slot for each second of the hour before the latest second
// read and of that second itself, in flat memory however many reports
// there are. What it holds depends only on which reports were added, not
// on their order: a second is kept once a later time puts it out of the
// hour, and a report older than the hour is dropped as it comes.
class HourWindow {
 public:
  void add(const TimedRoom &report);
  bool empty() const { return reports_ == 0; }
  // The report at the latest time; of several, the one of lowest room.
  const TimedRoom &latest() const { return latest_; }
  // Whether a report before the hour was read.
  bool anyBefore() const { return earliest_ < start(); }
  // The seconds of the hour that hold reports, in no order.
  std::vector<WindowSecond> seconds() const;

 private:
  int64_t start() const { return latest_.time.instant() - kTrendSeconds; }

  std::vector<WindowSecond> slots_;  // a second's at second mod their number
  TimedRoom latest_;
  int64_t earliest_ = 0;  // the earliest second read
  uint64_t reports_ = 0;
};

#endif  // TARQUELLON_READER_TIME_HOUR_WINDOW_H_
