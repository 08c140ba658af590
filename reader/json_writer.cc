// json_writer.cc: one JSON object per report, on one line, written straight
// into the output: the fixed keys as they stand, counts digit by digit, and
// only the strings from the log through the JSON library's escaping.
#include <algorithm>

#include "nlohmann/json.hpp"
#include "reader/row_writers.h"

namespace {

using Json = nlohmann::ordered_json;

// A string from the log, which need not be UTF-8: invalid bytes become
// U+FFFD, as the library's replacing handler has them.
void appendString(std::string *out, const std::string &text) {
  // Printable ASCII but for the quote and the backslash stands as it is.
  if (std::all_of(text.begin(), text.end(), [](char c) {
        return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
      })) {
    *out += '"';
    *out += text;
    *out += '"';
    return;
  }
  *out += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

void appendKey(std::string *out, const char *key) {
  *out += ",\"";
  *out += key;
  *out += "\":";
}

void appendCountOrNull(std::string *out, bool present, uint64_t value) {
  if (present) {
    appendDecimal(out, value);
  } else {
    *out += "null";
  }
}

class JsonWriter : public RowWriter {
 public:
  explicit JsonWriter(const RowOptions &options) : options_(options) {}

  void header(std::string *) const override {}

  void row(const LogReport &report, const ReportFigures &figures,
           std::string *out) const override {
    *out += "{\"report\":";
    appendDecimal(out, report.number);
    appendKey(out, "file");
    appendString(out, report.file);
    appendKey(out, "line");
    appendDecimal(out, report.line);
    appendKey(out, "label");
    appendString(out, report.label);
    appendKey(out, "status");
    *out += '"';
    *out += statusText(report.status);
    *out += '"';
    appendKey(out, "reason");
    if (report.status == ReportStatus::whole) {
      *out += "null";
    } else {
      appendString(out, report.reason);
    }
    appendKey(out, "regions");
    *out += '[';
    for (size_t i = 0; i < report.regions.size(); ++i) {
      *out += i == 0 ? "{\"start\":" : ",{\"start\":";
      appendDecimal(out, report.regions[i].start);
      *out += ",\"end\":";
      appendDecimal(out, report.regions[i].end);
      *out += '}';
    }
    *out += ']';
    appendKey(out, "total");
    appendDecimal(out, figures.total);
    appendKey(out, "largest");
    appendDecimal(out, figures.largestSize);
    appendKey(out, "largest_start");
    appendCountOrNull(out, figures.largest != nullptr,
                      figures.largest != nullptr ? figures.largest->start : 0);
    appendKey(out, "limit");
    if (report.limits.names.empty()) {
      *out += "null";
    } else {
      appendString(out, report.limits.names);
    }
    appendKey(out, "mappable");
    appendDecimal(out, figures.mappable);
    appendKey(out, "mappings_left");
    appendCountOrNull(out, report.limits.mappings, report.limits.mappingsLeft);
    if (options_.fits) {
      appendKey(out, "fits");
      appendDecimal(out, figures.fits);
    }
    appendKey(out, "time");
    if (figures.time) {
      *out += '"';
      appendIsoTime(out, *figures.time);
      *out += '"';
    } else {
      *out += "null";
    }
    *out += "}\n";
  }

 private:
  RowOptions options_;
};

}  // namespace

std::unique_ptr<RowWriter> jsonWriter(const RowOptions &options) {
  return std::make_unique<JsonWriter>(options);
}
