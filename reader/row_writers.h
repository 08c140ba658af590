// row_writers.h: one writer for each output format, each a header and then
// a row per report.
#ifndef TARQUELLON_READER_ROW_WRITERS_H_
#define TARQUELLON_READER_ROW_WRITERS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reader/log_reader.h"
#include "reader/report_figures.h"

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
};

// A table that fits a terminal: 100 columns with a label of 20
// characters (more for a line number of six digits or more), where several
// files are read "F:LINE", the file's number and the line, longer labels cut
// with "…", control characters shown as \xNN, sizes in MiB below 1 TiB and in
// TiB above.
std::unique_ptr<RowWriter> tableWriter(const RowOptions &options);
// RFC 4180 CSV with a header row, valid UTF-8.
std::unique_ptr<RowWriter> csvWriter(const RowOptions &options);
// A CSV text field as the rows write it: quoted where it needs to be, valid
// UTF-8, and never run by a spreadsheet.
void appendCsvField(std::string *out, const std::string &text);
// JSON Lines: one object per report.
std::unique_ptr<RowWriter> jsonWriter(const RowOptions &options);

// The short name the table shows of a report's nearer limits: "AS" for
// RLIMIT_AS, "maps" for a count of mappings, joined by "+"; "-" for none.
std::string limitShortName(const NearerLimits &limits);

// A size as a person reads it in a column 9 wide: MiB (as the report's
// "%.3f", with fewer decimals from 100000 MiB) below 1 TiB, TiB above.
void appendSizeForPerson(std::string *out, uint64_t bytes);
// The same put at `at`, at most kMostDigits bytes (digits.h); answers the
// end.
char *putSizeForPerson(char *at, uint64_t bytes);
// The same with its unit: "1248.000 MiB", "85.86 TiB".
std::string sizeText(uint64_t bytes);

#endif  // TARQUELLON_READER_ROW_WRITERS_H_
