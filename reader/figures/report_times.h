// report_times.h: each report's time, from its label, across the files of
// a log: the year of a time written without one, and times that go back.
#ifndef TARQUELLON_READER_FIGURES_REPORT_TIMES_H_
#define TARQUELLON_READER_FIGURES_REPORT_TIMES_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "reader/log/report.h"
#include "reader/time/label_time.h"
#include "reader/time/log_time.h"

class ReportTimes {
 public:
  using Writer = std::function<void(const std::string &)>;

  explicit ReportTimes(Writer err) : err_(std::move(err)) {}

  // The file read from here on, and a time that none of its lines is
  // later than: its modification time (modified), or the time it is read
  // (a pipe's lines come as they are written).
  void beginFile(int64_t latest, bool modified);
  // The next file is a run of its own: its times go back, and take a year,
  // by its own reports alone.
  void beginRun() {
    dated_.reset();
    previous_.reset();
    backTold_ = false;
  }
  // The time report's label tells (findLabelTime), if any. A time without
  // a year takes the year that puts it nearest the last dated time read,
  // or else the latest year that puts it before the file's time, saying
  // so once on standard error. The first time that goes back from the one
  // before it is named there too.
  std::optional<LogTime> timeOf(const LogReport &report);
  // The same, where the label's time was found already.
  std::optional<LogTime> timeOf(const LogReport &report,
                                const LabelTime &found);

 private:
  int64_t yearOf(const YearlessTime &time, const LogReport &report);

  Writer err_;
  int64_t latest_ = 0;
  bool modified_ = false;
  std::optional<LogTime> dated_;  // the last dated time read
  bool yearTold_ = false;
  std::optional<LogTime> previous_;
  LogReport previousPlace_;  // its number, file and line alone
  bool backTold_ = false;
};

#endif  // TARQUELLON_READER_FIGURES_REPORT_TIMES_H_
