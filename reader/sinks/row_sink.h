// row_sink.h: the rows of the reports, in the table, CSV or JSON, each
// written as its report comes; and what changed under each row (--changes).
#ifndef TARQUELLON_READER_SINKS_ROW_SINK_H_
#define TARQUELLON_READER_SINKS_ROW_SINK_H_

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "reader/rows/changes.h"
#include "reader/rows/row_writers.h"
#include "reader/sinks/report_sink.h"

// Each report's row; a report amended by a late alert, its amended row
// (RowWriter::amendedRow). The rows of a block are written ahead, on the
// thread that read it, where the labels' times need no report before.
class RowSink : public ReportSink {
 public:
  using MakeWriter = std::function<std::unique_ptr<RowWriter>()>;

  // The header, at once.
  RowSink(MakeWriter make, TextOut out);

  // The rows written ahead to held, as they lie, in place of out.
  void writeHeldTo(HeldOut held) { held_ = std::move(held); }

  std::unique_ptr<SinkAhead> ahead() const override;
  // A row written ahead reads nothing more of its report.
  bool readsRegions(bool timed) const override { return !timed; }
  void report(const SunkReport &report) override;

 private:
  MakeWriter make_;
  std::unique_ptr<RowWriter> rows_;
  TextOut out_;
  HeldOut held_;
  std::string row_;  // kept to spare an allocation a row
};

// What changed in each report since the one before, under its row: written
// through a buffer that spills into the output, so that memory stays that
// of the buffer however many regions change. A block's changes are written
// ahead from its second report on.
class ChangesSink : public ReportSink {
 public:
  // placed: each change names its report's place (ReportChanges).
  ChangesSink(bool placed, TextOut out);
  // The changes written ahead to held, as they lie, in place of out.
  void writeHeldTo(HeldOut held) { held_ = std::move(held); }

  std::unique_ptr<SinkAhead> ahead() const override;
  // Each report is kept for the changes of the one after it.
  bool readsRegions(bool) const override { return true; }
  void report(const SunkReport &report) override;

 private:
  void write(const SunkReport &report, const ReportChanges &before);

  bool placed_;
  TextOut out_;
  HeldOut held_;
  AmendableState<ReportChanges> before_;  // the report before
  std::string text_;
};

#endif  // TARQUELLON_READER_SINKS_ROW_SINK_H_
