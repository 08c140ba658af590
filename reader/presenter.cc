// presenter.cc: the table, CSV, JSON Lines, changes, chart and threshold.
#include "reader/presenter.h"

#include <cinttypes>
#include <cstdio>

#include "nlohmann/json.hpp"
#include "reader/changes.h"

namespace {

constexpr size_t kMapRows = 400;

uint64_t largestOf(const LogReport &report) {
  const Region *largest = report.largest();
  return largest == nullptr ? 0 : largest->size();
}

uint64_t fitsIn(const LogReport &report, uint64_t size) {
  uint64_t fits = 0;
  for (const Region &region : report.regions) fits += region.size() / size;
  return fits;
}

// 1 - largest / total, or "-" where nothing is listed.
std::string fragmentationText(const LogReport &report) {
  const uint64_t total = report.total();
  if (total == 0) return "-";
  char text[16];
  std::snprintf(text, sizeof text, "%.3f",
                1.0 - static_cast<double>(largestOf(report)) /
                          static_cast<double>(total));
  return text;
}

std::string largestStartText(const LogReport &report) {
  const Region *largest = report.largest();
  return largest == nullptr ? "-" : addressText(largest->start);
}

// A field for RFC 4180 CSV: quoted where it holds a comma, a quote or a
// line end, with its quotes doubled.
std::string csvField(const std::string &text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string padded(const std::string &text, size_t width, bool right) {
  if (text.size() >= width) return text;
  const std::string pad(width - text.size(), ' ');
  return right ? pad + text : text + pad;
}

}  // namespace

Presenter::Presenter(const ReadOptions &options, Writer out, Writer err)
    : options_(options),
      out_(std::move(out)),
      err_(std::move(err)),
      chart_(chartBuckets(options.columns)),
      map_(mapBuckets(kMapRows)) {
  if (options_.format == OutputFormat::table && !options_.chart) {
    std::string header =
        padded("report", 6, true) + "  " + padded("line", 10, false) + "  " +
        padded("regions", 7, true) + "  " + padded("total MiB", 17, true) +
        "  " + padded("largest MiB", 17, true) + "  " +
        padded("largest at", 18, false) + "  " + padded("frag", 5, true) + "  ";
    if (options_.fits != 0) header += padded("fits", 12, true) + "  ";
    out_(header + padded("status", 11, false) + "  label\n");
  } else if (options_.format == OutputFormat::csv) {
    std::string header =
        "report,file,line,label,regions,total_mib,largest_mib,largest_start,"
        "fragmentation,";
    if (options_.fits != 0) header += "fits,";
    out_(header + "status,reason\n");
  }
}

std::string Presenter::where(const LogReport &report) const {
  return report.file + ":" + std::to_string(report.line);
}

void Presenter::report(const LogReport &report) {
  ++reports_;
  const uint64_t largest = largestOf(report);
  if (report.status != ReportStatus::whole) ++notWhole_;
  if (options_.failBelow != 0 && largest < options_.failBelow &&
      belowThreshold_++ == 0) {
    err_("tarquellon-read: report " + std::to_string(report.number) + " (" +
         where(report) + ") has a largest free region of " +
         mebibytesText(largest) + " MiB, below " +
         mebibytesText(options_.failBelow) + " MiB\n");
  }
  if (reports_ == 1 || largest < lowest_) {
    lowest_ = largest;
    lowestAt_ =
        "report " + std::to_string(report.number) + " (" + where(report) + ")";
  }
  if (reports_ == 1) {
    first_ = largest;
    firstAt_ = "report " + std::to_string(report.number);
  }
  last_ = largest;
  lastAt_ = "report " + std::to_string(report.number);

  switch (options_.format) {
    case OutputFormat::table:
      if (!options_.chart) tableRow(report);
      break;
    case OutputFormat::csv:
      csvRow(report);
      break;
    case OutputFormat::json:
      jsonLine(report);
      break;
  }
  if (options_.changes) changesSince(report);
  previous_ = report.regions;
  if (options_.chart)
    chart_.add(report.number, ChartPoint{largest, report.total()});
  if (!options_.svgPath.empty()) map_.add(report.number, mapRow(report));
}

void Presenter::problem(const std::string &where, const std::string &what) {
  err_(where + ": " + what + "\n");
}

void Presenter::tableRow(const LogReport &report) {
  const std::string line =
      options_.showFiles ? where(report) : std::to_string(report.line);
  std::string row = padded(std::to_string(report.number), 6, true) + "  " +
                    padded(line, 10, false) + "  " +
                    padded(std::to_string(report.regions.size()), 7, true) +
                    "  " + padded(mebibytesText(report.total()), 17, true) +
                    "  " + padded(mebibytesText(largestOf(report)), 17, true) +
                    "  " + padded(largestStartText(report), 18, false) + "  " +
                    padded(fragmentationText(report), 5, true) + "  ";
  if (options_.fits != 0) {
    row +=
        padded(std::to_string(fitsIn(report, options_.fits)), 12, true) + "  ";
  }
  if (report.label.empty()) {
    row += statusText(report.status);
  } else {
    row += padded(statusText(report.status), 11, false) + "  " + report.label;
  }
  out_(row + "\n");
}

void Presenter::csvRow(const LogReport &report) {
  std::string row =
      std::to_string(report.number) + "," + csvField(report.file) + "," +
      std::to_string(report.line) + "," + csvField(report.label) + "," +
      std::to_string(report.regions.size()) + "," +
      mebibytesText(report.total()) + "," + mebibytesText(largestOf(report)) +
      "," + (report.largest() == nullptr ? "" : largestStartText(report)) +
      "," + (report.total() == 0 ? "" : fragmentationText(report)) + ",";
  if (options_.fits != 0) {
    row += std::to_string(fitsIn(report, options_.fits)) + ",";
  }
  out_(row + statusText(report.status) + "," + csvField(report.reason) + "\n");
}

void Presenter::jsonLine(const LogReport &report) {
  nlohmann::ordered_json line;
  line["report"] = report.number;
  line["file"] = report.file;
  line["line"] = report.line;
  line["label"] = report.label;
  line["status"] = statusText(report.status);
  line["reason"] = report.status == ReportStatus::whole
                       ? nlohmann::ordered_json(nullptr)
                       : nlohmann::ordered_json(report.reason);
  nlohmann::ordered_json regions = nlohmann::ordered_json::array();
  for (const Region &region : report.regions) {
    regions.push_back({{"start", region.start}, {"end", region.end}});
  }
  line["regions"] = std::move(regions);
  line["total"] = report.total();
  line["largest"] = largestOf(report);
  const Region *largest = report.largest();
  line["largest_start"] = largest == nullptr
                              ? nlohmann::ordered_json(nullptr)
                              : nlohmann::ordered_json(largest->start);
  if (options_.fits != 0) line["fits"] = fitsIn(report, options_.fits);
  // A label or reason from the log need not be UTF-8.
  out_(line.dump(-1, ' ', false,
                 nlohmann::ordered_json::error_handler_t::replace) +
       "\n");
}

void Presenter::changesSince(const LogReport &report) {
  if (reports_ == 1) return;
  const std::vector<std::string> changes =
      regionChanges(previous_, report.regions);
  if (changes.empty()) return;
  std::string text;
  if (options_.chart) {
    text += "report " + std::to_string(report.number) + " (" + where(report) +
            "):\n";
  }
  for (const std::string &change : changes) text += "        " + change + "\n";
  uint64_t before = 0;
  for (const Region &region : previous_) {
    if (region.size() > before) before = region.size();
  }
  const uint64_t after = largestOf(report);
  std::string largest = "        largest block: " + mebibytesText(before) +
                        " -> " + mebibytesText(after) + " MiB";
  if (after != before) {
    largest += after < before
                   ? ", " + mebibytesText(before - after) + " MiB lost"
                   : ", " + mebibytesText(after - before) + " MiB gained";
  }
  out_(text + largest + "\n");
}

void Presenter::finish() {
  if (options_.format != OutputFormat::table) return;
  if (options_.chart) out_(renderChart(chart_));
  if (reports_ == 0) {
    out_("No reports.\n");
    return;
  }
  out_("Lowest largest block: " + mebibytesText(lowest_) + " MiB, " +
       lowestAt_ + "\n");
  std::string trend = "Largest block, first to last: " + mebibytesText(first_) +
                      " MiB (" + firstAt_ + ") to " + mebibytesText(last_) +
                      " MiB (" + lastAt_ + ")";
  if (last_ < first_) {
    trend += ", " + mebibytesText(first_ - last_) + " MiB less";
  } else if (last_ > first_) {
    trend += ", " + mebibytesText(last_ - first_) + " MiB more";
  }
  out_(trend + "\n");
}

std::string Presenter::svg(const std::string &title) const {
  return renderMap(map_, title);
}
