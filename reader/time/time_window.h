// time_window.h: the reports of the latest stretch of time read (an hour,
// a day), in whatever order their times come: for each slot of it, the
// lowest room.
#ifndef TARQUELLON_READER_TIME_TIME_WINDOW_H_
#define TARQUELLON_READER_TIME_TIME_WINDOW_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "reader/time/log_time.h"

// A window holds at most this many slots and one: a second each up to an
// hour, longer for longer windows.
constexpr int64_t kWindowSlots = 3600;

struct TimedRoom {
  LogTime time;
  uint64_t report = 0;
  uint64_t room = 0;  // bytes
};

// One slot of the window: its report of lowest room (the earliest of
// equal ones), its earliest report, and how many fell in it.
struct WindowSlot {
  int64_t slot = 0;  // since the epoch, in slots
  int64_t roomSecond = 0;
  uint32_t roomNanoseconds = 0;
  uint64_t room = 0;
  int64_t firstSecond = 0;
  uint32_t firstNanoseconds = 0;
  uint64_t firstReport = 0;
  uint64_t reports = 0;  // 0: none yet
};

// Holds one slot for each slot's length of the window before the latest
// time read and for that time's own, in flat memory however many reports
// there are. What it holds depends only on which reports were added, not
// on their order: a slot is let go once a later time puts it out of the
// window, and a report older than the window is dropped as it comes.
class TimeWindow {
 public:
  // seconds: the window's length, a second or more.
  explicit TimeWindow(int64_t seconds);

  void add(const TimedRoom &report);
  bool empty() const { return reports_ == 0; }
  int64_t seconds() const { return seconds_; }
  // The report at the latest time; of several, the one of lowest room.
  const TimedRoom &latest() const { return latest_; }
  // Whether a report before the window was read.
  bool anyBefore() const { return earliest_ < start(); }
  // The slots of the window that hold reports, in no order.
  std::vector<WindowSlot> slots() const;

 private:
  // The first slot in the window.
  int64_t start() const;

  int64_t seconds_;
  int64_t width_;                  // of a slot, in seconds
  std::vector<WindowSlot> slots_;  // a slot's at its number mod their count
  TimedRoom latest_;
  int64_t earliest_ = 0;  // the earliest slot read
  uint64_t reports_ = 0;
};

#endif  // TARQUELLON_READER_TIME_TIME_WINDOW_H_
