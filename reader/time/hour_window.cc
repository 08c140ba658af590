// hour_window.cc: a slot for each second of the hour, reused once its
// second falls out of the hour.
#include "reader/time/hour_window.h"

namespace {

constexpr int64_t kSlots = kTrendSeconds + 1;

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

}  // namespace

void HourWindow::add(const TimedRoom &report) {
  const int64_t second = report.time.instant();
  if (reports_++ == 0) {
    slots_.assign(static_cast<size_t>(kSlots), WindowSecond{});
    latest_ = report;
    earliest_ = second;
  } else {
    if (later(report, latest_)) latest_ = report;
    if (second < earliest_) earliest_ = second;
  }
  if (second < start()) return;
  WindowSecond &slot = slots_[static_cast<size_t>(floorModulo(second, kSlots))];
  const uint32_t nanoseconds = report.time.nanoseconds;
  // A slot of another second holds one before the hour by now.
  if (slot.reports == 0 || slot.second != second) {
    slot = WindowSecond{second,      report.room,   nanoseconds,
                        nanoseconds, report.report, 1};
    return;
  }
  ++slot.reports;
  if (report.room < slot.room ||
      (report.room == slot.room && nanoseconds < slot.roomNanoseconds)) {
    slot.room = report.room;
    slot.roomNanoseconds = nanoseconds;
  }
  if (nanoseconds < slot.firstNanoseconds ||
      (nanoseconds == slot.firstNanoseconds &&
       report.report < slot.firstReport)) {
    slot.firstNanoseconds = nanoseconds;
    slot.firstReport = report.report;
  }
}

std::vector<WindowSecond> HourWindow::seconds() const {
  std::vector<WindowSecond> held;
  const int64_t from = start();
  for (const WindowSecond &slot : slots_) {
    if (slot.reports > 0 && slot.second >= from) held.push_back(slot);
  }
  return held;
}
