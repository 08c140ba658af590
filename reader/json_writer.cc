// json_writer.cc: one JSON object per report, on one line.
#include "nlohmann/json.hpp"
#include "reader/row_writers.h"

namespace {

using Json = nlohmann::ordered_json;

Json orNull(bool present, uint64_t value) {
  return present ? Json(value) : Json(nullptr);
}

class JsonWriter : public RowWriter {
 public:
  explicit JsonWriter(const RowOptions &options) : options_(options) {}

  void header(std::string *) const override {}

  void row(const LogReport &report, const ReportFigures &figures,
           std::string *out) const override {
    Json line;
    line["report"] = report.number;
    line["file"] = report.file;
    line["line"] = report.line;
    line["label"] = report.label;
    line["status"] = statusText(report.status);
    line["reason"] = report.status == ReportStatus::whole ? Json(nullptr)
                                                          : Json(report.reason);
    Json regions = Json::array();
    for (const Region &region : report.regions) {
      regions.push_back({{"start", region.start}, {"end", region.end}});
    }
    line["regions"] = std::move(regions);
    line["total"] = figures.total;
    line["largest"] = figures.largestSize;
    line["largest_start"] =
        orNull(figures.largest != nullptr,
               figures.largest ? figures.largest->start : 0);
    line["limit"] =
        report.limits.names.empty() ? Json(nullptr) : Json(report.limits.names);
    line["mappable"] = figures.mappable;
    line["mappings_left"] =
        orNull(report.limits.mappings, report.limits.mappingsLeft);
    if (options_.fits) line["fits"] = figures.fits;
    // A label or reason from the log need not be UTF-8.
    *out += line.dump(-1, ' ', false, Json::error_handler_t::replace);
    *out += '\n';
  }

 private:
  RowOptions options_;
};

}  // namespace

std::unique_ptr<RowWriter> jsonWriter(const RowOptions &options) {
  return std::make_unique<JsonWriter>(options);
}
