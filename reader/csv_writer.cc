// csv_writer.cc: RFC 4180 rows, valid UTF-8 whatever the log held.
#include <algorithm>

#include "reader/row_writers.h"
#include "reader/text_escape.h"

namespace {

// A field quoted where it holds a comma, a quote or a line end, with its
// quotes doubled; bytes that are not UTF-8 as U+FFFD.
void appendField(std::string *out, const std::string &text) {
  // Most fields are ASCII that needs no quotes: as they stand.
  if (std::all_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, a byte from 0x80 up is negative and would pass as less than 0x80;
        // the cast prevents that.
        return static_cast<unsigned char>(c) < 0x80 && c != ',' && c != '"' &&
               c != '\r' && c != '\n';
      })) {
    *out += text;
    return;
  }
  std::string valid;
  // Made valid first, so that the search for quotes and the output both work on the text that is
  // written.
  appendValidUtf8(&valid, text);
  if (valid.find_first_of(",\"\r\n") == std::string::npos) {
    *out += valid;
    return;
  }
  *out += '"';
  for (const char c : valid) {
    // A quote inside a quoted field is written twice: a,"b" becomes "a,""b""".
    if (c == '"') *out += '"';
    *out += c;
  }
  *out += '"';
}

// header and row must list the same columns in the same order, and both consult options_.fits, so
// a column added to one has to be added to the other.
class CsvWriter : public RowWriter {
 public:
  explicit CsvWriter(const RowOptions &options) : options_(options) {}

  void header(std::string *out) const override {
    *out +=
        "report,file,line,label,regions,total_mib,largest_mib,largest_start,"
        "fragmentation,";
    if (options_.fits) *out += "fits,";
    *out += "status,reason,limit,mappable,mappings_left,time\n";
  }

  void row(const LogReport &report, const ReportFigures &figures,
           std::string *out) const override {
    appendDecimal(out, report.number);
    *out += ',';
    appendField(out, report.file);
    *out += ',';
    appendDecimal(out, report.line);
    *out += ',';
    appendField(out, report.label);
    *out += ',';
    appendDecimal(out, report.regions.size());
    *out += ',';
    appendMebibytes(out, figures.total);
    *out += ',';
    appendMebibytes(out, figures.largestSize);
    *out += ',';
    // A report without a largest region leaves the field empty, but the comma after it is still
    // written so that later columns do not shift.
    if (figures.largest != nullptr) appendAddress(out, figures.largest->start);
    *out += ',';
    appendFragmentation(out, figures);
    *out += ',';
    if (options_.fits) {
      appendDecimal(out, figures.fits);
      *out += ',';
    }
    *out += statusText(report.status);
    *out += ',';
    // The reason goes through appendField like the file and label, since a comma or line end in it
    // would break the row.
    appendField(out, report.reason);
    *out += ',';
    appendField(out, report.limits.names);
    *out += ',';
    appendDecimal(out, figures.mappable);
    *out += ',';
    // Left empty where the report gives no such limit, which keeps that apart from a count of 0.
    if (report.limits.mappings) appendDecimal(out, report.limits.mappingsLeft);
    *out += ',';
    if (figures.time) appendIsoTime(out, *figures.time);
    *out += '\n';
  }

 private:
  RowOptions options_;
};

}  // namespace

std::unique_ptr<RowWriter> csvWriter(const RowOptions &options) {
  return std::make_unique<CsvWriter>(options);
}
