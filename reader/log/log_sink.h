// log_sink.h: what a LogReader tells of the reports it finds.
#ifndef TARQUELLON_READER_LOG_LOG_SINK_H_
#define TARQUELLON_READER_LOG_LOG_SINK_H_

#include <cstddef>
#include <memory>
#include <string>

#include "reader/log/report.h"

// What a sink works out of each report alone, without the reports before
// it: worked out ahead, on the thread that read the report's block, and
// kept beside the block's reports until the sink is given them in order.
class PreparedReports {
 public:
  virtual ~PreparedReports() = default;
  // Before a block's reports are added again.
  virtual void clear() = 0;
  // The block's next report; any thread may call it, one at a time.
  // Answers whether report(report, prepared, index) reads its regions:
  // where it does not, the report is handed on without them, so that the
  // thread that hands it on reads no more of it than its place, label and
  // status.
  virtual bool add(const LogReport &report) = 0;
};

// Receives what a LogReader finds.
class LogSink {
 public:
  virtual ~LogSink() = default;
  // A report, once nothing more can change it.
  virtual void report(const LogReport &report) = 0;
  // A report that has its closing line, shown ahead as the input fell
  // quiet (LogReader::idle): an alert may still come to it, so report()
  // gives it again once nothing more can change it.
  virtual void shown(const LogReport &) {}
  // A report already shown, as an alert that came since changed it.
  virtual void amended(const LogReport &) {}
  // A line that damages a report, or one that belongs to none, as
  // "FILE:LINE: what".
  virtual void problem(const std::string &where, const std::string &what) = 0;
  // A store for what report(report, prepared, index) takes worked out
  // ahead, one for each block of lines in flight; null where the sink
  // works nothing out ahead.
  virtual std::unique_ptr<PreparedReports> preparedReports() const {
    return nullptr;
  }
  // A report whose own figures were worked out ahead: the index-th that
  // prepared was given since it was cleared; its regions left out where
  // prepared's add answered that they are not read. The same as
  // report(report).
  virtual void report(const LogReport &report, const PreparedReports &,
                      size_t) {
    this->report(report);
  }
};

#endif  // TARQUELLON_READER_LOG_LOG_SINK_H_
