// closing_sinks.h: what the table and JSON write after the last row: the
// chart (--chart), the summary and the trend's line, or the trend's object.
#ifndef TARQUELLON_READER_SINKS_CLOSING_SINKS_H_
#define TARQUELLON_READER_SINKS_CLOSING_SINKS_H_

#include <cstddef>
#include <cstdint>

#include "reader/pictures/chart.h"
#include "reader/rows/summary.h"
#include "reader/sinks/report_sink.h"
#include "reader/time/log_time.h"

// The table's closing lines (the summary and the trend's), or JSON's last
// object, of the trend.
class SummarySink : public ReportSink {
 public:
  enum class Form { table, json };
  SummarySink(Form form, TextOut out);

  void report(const SunkReport &report) override;
  void finish(const ReadEnd &end) override;

 private:
  Form form_;
  TextOut out_;
  AmendableState<Summary> summary_;  // the table's alone
};

// The chart in the terminal, over time where every report has one, else
// over the reports; its buckets fixed in number, so memory stays flat.
class ChartSink : public ReportSink {
 public:
  ChartSink(size_t columns, TextOut out);

  void report(const SunkReport &report) override;
  void finish(const ReadEnd &end) override;

 private:
  struct Charted {
    ChartBuckets byReport;
    TimeChartBuckets byTime;
    bool untimed = false;  // a report without a time was read
    uint64_t reports = 0;
  };
  TextOut out_;
  AmendableState<Charted> charted_;
};

#endif  // TARQUELLON_READER_SINKS_CLOSING_SINKS_H_
