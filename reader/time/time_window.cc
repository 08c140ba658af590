// time_window.cc: a slot for each stretch of the window, reused once its
// stretch falls out of the window.
#include "reader/time/time_window.h"

namespace {

// Division in C++ rounds toward zero, which would put seconds -1 and 1 in the same slot 0. This
// rounds down, so at a width of 24 second -1 falls in slot -1. by must be positive.
int64_t floorDivide(int64_t value, int64_t by) {
  return value / by - (value % by != 0 && value < 0);
}

// Keeps the index from 0 to by - 1 for slot numbers before 1970 too, where % alone gives a
// negative rest.
int64_t floorModulo(int64_t value, int64_t by) {
  const int64_t rest = value % by;
  return rest < 0 ? rest + by : rest;
}

// Later in time; at the same time, of lower room, then earlier in the log.
bool later(const TimedRoom &one, const TimedRoom &other) {
  if (other.time.before(one.time)) return true;
  if (one.time.before(other.time)) return false;
  return one.room != other.room ? one.room < other.room
                                : one.report < other.report;
}

bool earlier(int64_t second, uint32_t nanoseconds, int64_t otherSecond,
             uint32_t otherNanoseconds) {
  return second < otherSecond ||
         (second == otherSecond && nanoseconds < otherNanoseconds);
}

}  // namespace

// The width is rounded up, so a day gets (86400 + 3599) / 3600 = 24 seconds a slot and an hour
// gets 1. width_ is worked out from seconds_, which therefore has to stay declared before it.
TimeWindow::TimeWindow(int64_t seconds)
    : seconds_(seconds < 1 ? 1 : seconds),
      width_((seconds_ + kWindowSlots - 1) / kWindowSlots) {}

// Rounding down keeps the whole slot that the window's edge falls in. With a day's window and the
// latest time at 100000, the edge is 13600 and the first slot is 566, which begins at 13584.
int64_t TimeWindow::start() const {
  return floorDivide(latest_.time.instant() - seconds_, width_);
}

void TimeWindow::add(const TimedRoom &report) {
  const int64_t second = report.time.instant();
  const int64_t slotNumber = floorDivide(second, width_);
  const auto count = static_cast<size_t>(seconds_ / width_ + 1);
  // The first report sets latest_ and earliest_ outright, as their defaults would otherwise
  // compare as a time in 1970.
  if (reports_++ == 0) {
    slots_.assign(count, WindowSlot{});
    latest_ = report;
    earliest_ = slotNumber;
  } else {
    if (later(report, latest_)) latest_ = report;
    if (slotNumber < earliest_) earliest_ = slotNumber;
  }
  // This comes after latest_ is updated, so start() already reckons with this report. One that is
  // too old takes no slot but has been counted in earliest_, which is how anyBefore() learns of
  // it.
  if (slotNumber < start()) return;
  WindowSlot &slot = slots_[static_cast<size_t>(
      floorModulo(slotNumber, static_cast<int64_t>(count)))];
  const uint32_t nanoseconds = report.time.nanoseconds;
  // A slot of another stretch holds one before the window by now.
  if (slot.reports == 0 || slot.slot != slotNumber) {
    // A slot's only report is both its lowest and its first.
    slot = WindowSlot{slotNumber, second,      nanoseconds,   report.room,
                      second,     nanoseconds, report.report, 1};
    return;
  }
  ++slot.reports;
  if (report.room < slot.room ||
      (report.room == slot.room &&
       earlier(second, nanoseconds, slot.roomSecond, slot.roomNanoseconds))) {
    slot.room = report.room;
    slot.roomSecond = second;
    slot.roomNanoseconds = nanoseconds;
  }
  // Equal times are settled by the place in the log, so the order of adding does not decide the
  // first report.
  if (earlier(second, nanoseconds, slot.firstSecond, slot.firstNanoseconds) ||
      (second == slot.firstSecond && nanoseconds == slot.firstNanoseconds &&
       report.report < slot.firstReport)) {
    slot.firstSecond = second;
    slot.firstNanoseconds = nanoseconds;
    slot.firstReport = report.report;
  }
}

std::vector<WindowSlot> TimeWindow::slots() const {
  std::vector<WindowSlot> held;
  const int64_t from = start();
  for (const WindowSlot &slot : slots_) {
    // Slots are not cleared as the window moves on, so those now before its start are passed over
    // here.
    if (slot.reports > 0 && slot.slot >= from) held.push_back(slot);
  }
  return held;
}
