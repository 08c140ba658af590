// json_writer.cc: one JSON object per report, on one line, written straight
// into the output: the fixed keys as they stand, counts digit by digit, and
// only the strings from the log through the JSON library's escaping.
#include <algorithm>
#include <cstring>
#include <vector>

#include "reader/rows/row_writers.h"
#include "reader/text/figure_text.h"
#include "reader/text/text_escape.h"

namespace {

// A count, or null where there is none.
char *putCountOrNull(char *at, bool present, uint64_t value) {
  return present ? putDecimal(at, value) : putText(at, "null");
}

class JsonWriter : public RowWriter {
 public:
  explicit JsonWriter(const RowOptions &options) : options_(options) {}

  void header(std::string *) const override {}

  void row(const LogReport &report, const ReportFigures &figures,
           std::string *out) const override {
    // Each stretch between the strings from the log put at once.
    appendPut(out, kMostDigits + 16, [&report](char *at) {
      at = putText(at, "{\"report\":");
      at = putDecimal(at, report.number);
      return putText(at, ",\"file\":");
    });
    // Every report of a file names it: escaped once.
    if (report.file != file_ || shownFile_.empty()) {
      file_ = report.file;
      shownFile_.clear();
      appendJsonString(&shownFile_, file_);
    }
    *out += shownFile_;
    appendPut(out, kMostDigits + 16, [&report](char *at) {
      at = putText(at, ",\"line\":");
      at = putDecimal(at, report.line);
      return putText(at, ",\"label\":");
    });
    appendJsonString(out, report.label);
    const bool whole = report.status == ReportStatus::whole;
    appendPut(out, 64, [&report, whole](char *at) {
      at = putText(at, ",\"status\":\"");
      const char *status = statusText(report.status);
      const size_t size = std::strlen(status);
      std::memcpy(at, status, size);
      at += size;
      at = putText(at, "\",\"reason\":");
      return whole ? putText(at, "null") : at;
    });
    if (!whole) appendJsonString(out, report.reason);
    const std::vector<Region> &regions = report.regions;
    appendPut(
        out,
        16 + regions.size() * (2 * kMostDigits + 24) + 4 * kMostDigits + 64,
        [&regions, &figures](char *at) {
          at = putText(at, ",\"regions\":[");
          for (size_t i = 0; i < regions.size(); ++i) {
            if (i > 0) *at++ = ',';
            at = putText(at, "{\"start\":");
            at = putDecimal(at, regions[i].start);
            at = putText(at, ",\"end\":");
            at = putDecimal(at, regions[i].end);
            *at++ = '}';
          }
          at = putText(at, "],\"total\":");
          at = putDecimal(at, figures.total);
          at = putText(at, ",\"largest\":");
          at = putDecimal(at, figures.largestSize);
          at = putText(at, ",\"largest_start\":");
          at = putCountOrNull(
              at, figures.largest != nullptr,
              figures.largest != nullptr ? figures.largest->start : 0);
          return putText(at, ",\"limit\":");
        });
    if (report.limits.names.empty()) {
      *out += "null";
    } else {
      appendJsonString(out, report.limits.names);
    }
    appendPut(out, 3 * kMostDigits + 64, [this, &report, &figures](char *at) {
      at = putText(at, ",\"mappable\":");
      at = putDecimal(at, figures.mappable);
      at = putText(at, ",\"mappings_left\":");
      at = putCountOrNull(at, report.limits.mappings,
                          report.limits.mappingsLeft);
      if (options_.fits) {
        at = putText(at, ",\"fits\":");
        at = putDecimal(at, figures.fits);
      }
      return putText(at, ",\"time\":");
    });
    if (figures.time) {
      *out += '"';
      appendIsoTime(out, *figures.time);
      *out += '"';
    } else {
      *out += "null";
    }
    *out += "}\n";
  }
  void amendedRow(const LogReport &report, const ReportFigures &figures,
                  std::string *out) const override {
    row(report, figures, out);
    out->resize(out->size() - 2);  // its closing brace and line end
    *out += ",\"amended\":true}\n";
  }

 private:
  RowOptions options_;
  // The file the rows were last of, and its JSON string.
  mutable std::string file_;
  mutable std::string shownFile_;
};

}  // namespace

std::unique_ptr<RowWriter> jsonWriter(const RowOptions &options) {
  return std::make_unique<JsonWriter>(options);
}
