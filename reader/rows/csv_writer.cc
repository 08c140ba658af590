// csv_writer.cc: RFC 4180 rows, valid UTF-8 whatever the log held.
#include <algorithm>
#include <cstring>

#include "reader/rows/row_writers.h"
#include "reader/text/figure_text.h"
#include "reader/text/text_escape.h"

namespace {

// Whether a spreadsheet would take a text cell for a formula, or strip
// what it begins with and then take it for one: a cell that begins with
// '=', '+', '-', '@', a tab or a CR. "-" alone, standard input, is none.
bool runsInASpreadsheet(const std::string &text) {
  if (text.empty() || text == "-") return false;
  switch (text.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
      return true;
    default:
      return false;
  }
}

// A text field quoted where it holds a comma, a quote or a line end, with
// its quotes doubled; bytes that are not UTF-8 as U+FFFD. One that a
// spreadsheet would run is quoted with a ' before it, which the
// spreadsheet shows as text and does not run.
void appendField(std::string *out, const std::string &text) {
  const bool guarded = runsInASpreadsheet(text);
  // Most fields are ASCII that needs no quotes: as they stand.
  if (!guarded && std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80 && c != ',' && c != '"' &&
               c != '\r' && c != '\n';
      })) {
    *out += text;
    return;
  }
  std::string valid;
  appendValidUtf8(&valid, text);
  if (!guarded && valid.find_first_of(",\"\r\n") == std::string::npos) {
    *out += valid;
    return;
  }
  *out += guarded ? "\"'" : "\"";
  for (const char c : valid) {
    if (c == '"') *out += '"';
    *out += c;
  }
  *out += '"';
}

}  // namespace

void appendCsvField(std::string *out, const std::string &text) {
  appendField(out, text);
}

namespace {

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
    appendPut(out, kMostDigits + 1, [&report](char *at) {
      at = putDecimal(at, report.number);
      *at++ = ',';
      return at;
    });
    appendField(out, report.file);
    appendPut(out, kMostDigits + 2, [&report](char *at) {
      *at++ = ',';
      at = putDecimal(at, report.line);
      *at++ = ',';
      return at;
    });
    appendField(out, report.label);
    // From the count of regions to the status, each figure put at once.
    appendPut(out, 6 * kMostDigits + 32, [this, &report, &figures](char *at) {
      *at++ = ',';
      at = putDecimal(at, report.regions.size());
      *at++ = ',';
      at = putMebibytes(at, figures.total);
      *at++ = ',';
      at = putMebibytes(at, figures.largestSize);
      *at++ = ',';
      if (figures.largest != nullptr) {
        at = putAddress(at, figures.largest->start);
      }
      *at++ = ',';
      at = putFragmentation(at, figures);
      *at++ = ',';
      if (options_.fits) {
        at = putDecimal(at, figures.fits);
        *at++ = ',';
      }
      const char *status = statusText(report.status);
      const size_t size = std::strlen(status);
      std::memcpy(at, status, size);
      at += size;
      *at++ = ',';
      return at;
    });
    appendField(out, report.reason);
    *out += ',';
    appendField(out, report.limits.names);
    appendPut(out, 2 * kMostDigits + 3, [&report, &figures](char *at) {
      *at++ = ',';
      at = putDecimal(at, figures.mappable);
      *at++ = ',';
      if (report.limits.mappings) {
        at = putDecimal(at, report.limits.mappingsLeft);
      }
      *at++ = ',';
      return at;
    });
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
