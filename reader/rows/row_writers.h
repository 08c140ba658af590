// row_writers.h: one writer for each output format, each a header and then
// a row per report.
#ifndef TARQUELLON_READER_ROWS_ROW_WRITERS_H_
#define TARQUELLON_READER_ROWS_ROW_WRITERS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reader/figures/report_figures.h"
#include "reader/log/report.h"

// What the rows hold beside each report's own figures.
struct RowOptions {
  bool fits = false;       // a column for ReportFigures::fits
  bool showFiles = false;  // the file beside each line number
  // The files, in the order given: the table lists them once, before its
  // header, and shows each line as the file's number and the line.
  std::vector<std::string> files;
};

class RowWriter {
 public:
  virtual ~RowWriter() = default;
  // Appends the lines before the first row, if any.
  virtual void header(std::string *out) const = 0;
  // Appends the row of report, with its line end.
  virtual void row(const LogReport &report, const ReportFigures &figures,
                   std::string *out) const = 0;
  // Appends what is written of a report whose row was written already,
  // as an alert that came later changed it (LogSink::amended): by
  // default its row again, in full, which stands in for the one before.
  virtual void amendedRow(const LogReport &report, const ReportFigures &figures,
                          std::string *out) const {
    row(report, figures, out);
  }
};

// A table that fits a terminal (an amended row, one line under the rows:
// "report 5: RLIMIT_AS leaves 189.7 MiB to map"): 100 columns with a label of
// 20 characters (more for a line number of six digits or more), where several
// files are read "F:LINE", the file's number and the line, longer labels cut
// with "…", control characters shown as \xNN, sizes with their units
// (person_size.h).
std::unique_ptr<RowWriter> tableWriter(const RowOptions &options);
// RFC 4180 CSV with a header row, valid UTF-8 (an amended row, the
// report's row again).
std::unique_ptr<RowWriter> csvWriter(const RowOptions &options);
// A CSV text field as the rows write it: quoted where it needs to be, valid
// UTF-8, and never run by a spreadsheet.
void appendCsvField(std::string *out, const std::string &text);
// JSON Lines: one object per report (an amended row, the report's object
// again with "amended": true last).
std::unique_ptr<RowWriter> jsonWriter(const RowOptions &options);

#endif  // TARQUELLON_READER_ROWS_ROW_WRITERS_H_
