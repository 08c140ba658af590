// report_sink.h: what each output of the reports takes from the tee
// (report_tee.h), report by report, and what the input tells of each file.
#ifndef TARQUELLON_READER_SINKS_REPORT_SINK_H_
#define TARQUELLON_READER_SINKS_REPORT_SINK_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "reader/figures/report_figures.h"
#include "reader/figures/trend.h"
#include "reader/log/report.h"
#include "reader/rows/trend_text.h"

// Where a sink writes its text: standard output or standard error.
using TextOut = std::function<void(const std::string &)>;
// Where text that stays where it lies until the reader is given the next
// block (what was written ahead of a block) goes without a copy.
using HeldOut = std::function<void(const char *, size_t)>;

// What the input tells beside the lines it gives the reader: each file as
// its reading begins.
class FileSink {
 public:
  virtual ~FileSink() = default;
  // The file whose reports come next, and a time none of its lines is
  // later than (report_times.h): its modification time (modified), or the
  // time it is read (a pipe's lines come as they are written).
  virtual void beginFile(int64_t latest, bool modified) = 0;
};

// How a report is weighed: once; or ahead, shown from a pipe that fell
// quiet, and then again for each late alert, each time in place of the
// one before (amended).
enum class Weighing { once, ahead, amended };

// What a sink works out of each report of a block ahead, on the thread
// that read the block, kept beside it until the report is handed on.
class SinkAhead {
 public:
  virtual ~SinkAhead() = default;
  // Before a block's reports are added again.
  virtual void clear() = 0;
  // The block's next report, with its own figures; their time is the
  // label's where it tells one whole (timed), and none where the label's
  // time waits on the reports before it (a time without a year).
  virtual void add(const LogReport &report, const ReportFigures &figures,
                   bool timed) = 0;
};

// A report as the tee hands it to a sink.
struct SunkReport {
  // Its regions left out where it was worked out ahead and readsRegions
  // answered false.
  const LogReport &report;
  const ReportFigures &figures;  // its time worked out
  Weighing weighing;
  // This sink's own, where it worked the report out ahead (the index-th
  // added since it was cleared); else null.
  const SinkAhead *ahead;
  size_t index;
};

// The whole read's figures, once it is read, for what is written at its
// end.
struct ReadEnd {
  uint64_t reports = 0;
  bool anyNotWhole = false;
  Trend trend;
  Forecast forecast;
};

// An output of the reports: each takes the reports it is handed, keeps
// its own state and writes its own form.
class ReportSink {
 public:
  virtual ~ReportSink() = default;
  // A store for what report() takes worked out ahead, one for each block
  // in flight; null where the sink works nothing out ahead.
  virtual std::unique_ptr<SinkAhead> ahead() const { return nullptr; }
  // Whether report() reads the regions of a report whose figures were
  // worked out ahead (timed as SinkAhead::add is told); where no sink
  // does, such a report is handed on without them.
  virtual bool readsRegions(bool /*timed*/) const { return false; }
  virtual void report(const SunkReport &report) = 0;
  // After the last report.
  virtual void finish(const ReadEnd &) {}
};

// A sink's state, kept as it stood before a report weighed ahead, and put
// back when the report is amended, to weigh it again in its own place.
template <typename State>
class AmendableState {
 public:
  explicit AmendableState(State state) : now_(std::move(state)) {}

  // The state to weigh a report into.
  State &weighing(Weighing weighing) {
    if (weighing == Weighing::ahead) {
      kept_ = now_;
    } else if (weighing == Weighing::amended && kept_) {
      now_ = *kept_;
    }
    return now_;
  }
  const State &operator*() const { return now_; }
  const State *operator->() const { return &now_; }

 private:
  State now_;
  std::optional<State> kept_;
};

#endif  // TARQUELLON_READER_SINKS_REPORT_SINK_H_
