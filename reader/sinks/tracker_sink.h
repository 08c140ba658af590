// tracker_sink.h: the runs' or the series' tracker (runs.h,
// series_tracker.h) as a sink: a report weighed once, or ahead and then in
// place of itself as late alerts amend it.
#ifndef TARQUELLON_READER_SINKS_TRACKER_SINK_H_
#define TARQUELLON_READER_SINKS_TRACKER_SINK_H_

#include "reader/sinks/report_sink.h"

template <typename Tracker>
class TrackerSink : public ReportSink {
 public:
  explicit TrackerSink(Tracker *tracker) : tracker_(tracker) {}

  void report(const SunkReport &sunk) override {
    switch (sunk.weighing) {
      case Weighing::once:
        tracker_->report(sunk.report, sunk.figures);
        return;
      case Weighing::ahead:
        tracker_->reportAhead(sunk.report, sunk.figures);
        return;
      case Weighing::amended:
        tracker_->amendLast(sunk.report, sunk.figures);
        return;
    }
  }

 private:
  Tracker *tracker_;
};

#endif  // TARQUELLON_READER_SINKS_TRACKER_SINK_H_
