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

// 1 - largest / total to three decimals, or "-" where nothing is listed.
void appendFragmentation(std::string *text, uint64_t total, uint64_t largest) {
  if (total == 0) {
    *text += '-';
    return;
  }
  const double share =
      static_cast<double>(total - largest) / static_cast<double>(total);
  const auto thousandths = static_cast<unsigned>(share * 1000 + 0.5);
  *text += static_cast<char>('0' + thousandths / 1000);
  *text += '.';
  *text += static_cast<char>('0' + thousandths / 100 % 10);
  *text += static_cast<char>('0' + thousandths / 10 % 10);
  *text += static_cast<char>('0' + thousandths % 10);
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

// Appends what append writes, with spaces before it (right) or after it to
// width.
template <typename Append>
void appendPadded(std::string *text, size_t width, bool right, Append append) {
  const size_t start = text->size();
  append(text);
  const size_t written = text->size() - start;
  if (written >= width) return;
  if (right) {
    text->insert(start, width - written, ' ');
  } else {
    text->append(width - written, ' ');
  }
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
  const Figures figures{report.total(), report.largest(), largestOf(report)};
  const uint64_t largest = figures.largestSize;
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
    firstAt_ = report.number;
  }
  last_ = largest;
  lastAt_ = report.number;

  switch (options_.format) {
    case OutputFormat::table:
      if (!options_.chart) tableRow(report, figures);
      break;
    case OutputFormat::csv:
      csvRow(report, figures);
      break;
    case OutputFormat::json:
      jsonLine(report, figures);
      break;
  }
  if (options_.changes) {
    changesSince(report);
    previous_ = report.regions;
  }
  if (options_.chart)
    chart_.add(report.number, ChartPoint{largest, figures.total});
  if (!options_.svgPath.empty()) map_.add(report.number, mapRow(report));
}

void Presenter::problem(const std::string &where, const std::string &what) {
  err_(where + ": " + what + "\n");
}

void Presenter::tableRow(const LogReport &report, const Figures &figures) {
  std::string &row = row_;
  row.clear();
  appendPadded(&row, 6, true, [&](std::string *text) {
    *text += std::to_string(report.number);
  });
  row += "  ";
  appendPadded(&row, 10, false, [&](std::string *text) {
    if (options_.showFiles) *text += report.file + ":";
    *text += std::to_string(report.line);
  });
  row += "  ";
  appendPadded(&row, 7, true, [&](std::string *text) {
    *text += std::to_string(report.regions.size());
  });
  row += "  ";
  appendPadded(&row, 17, true, [&](std::string *text) {
    appendMebibytes(text, figures.total);
  });
  row += "  ";
  appendPadded(&row, 17, true, [&](std::string *text) {
    appendMebibytes(text, figures.largestSize);
  });
  row += "  ";
  appendPadded(&row, 18, false, [&](std::string *text) {
    if (figures.largest == nullptr) {
      *text += '-';
    } else {
      appendAddress(text, figures.largest->start);
    }
  });
  row += "  ";
  appendPadded(&row, 5, true, [&](std::string *text) {
    appendFragmentation(text, figures.total, figures.largestSize);
  });
  row += "  ";
  if (options_.fits != 0) {
    appendPadded(&row, 12, true, [&](std::string *text) {
      *text += std::to_string(fitsIn(report, options_.fits));
    });
    row += "  ";
  }
  if (report.label.empty()) {
    row += statusText(report.status);
  } else {
    appendPadded(&row, 11, false, [&](std::string *text) {
      *text += statusText(report.status);
    });
    row += "  ";
    row += report.label;
  }
  row += '\n';
  out_(row);
}

void Presenter::csvRow(const LogReport &report, const Figures &figures) {
  std::string largestStart;
  std::string fragmentation;
  if (figures.largest != nullptr) {
    appendAddress(&largestStart, figures.largest->start);
    appendFragmentation(&fragmentation, figures.total, figures.largestSize);
  }
  std::string row =
      std::to_string(report.number) + "," + csvField(report.file) + "," +
      std::to_string(report.line) + "," + csvField(report.label) + "," +
      std::to_string(report.regions.size()) + "," +
      mebibytesText(figures.total) + "," + mebibytesText(figures.largestSize) +
      "," + largestStart + "," + fragmentation + ",";
  if (options_.fits != 0) {
    row += std::to_string(fitsIn(report, options_.fits)) + ",";
  }
  out_(row + statusText(report.status) + "," + csvField(report.reason) + "\n");
}

void Presenter::jsonLine(const LogReport &report, const Figures &figures) {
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
  line["total"] = figures.total;
  line["largest"] = figures.largestSize;
  line["largest_start"] = figures.largest == nullptr
                              ? nlohmann::ordered_json(nullptr)
                              : nlohmann::ordered_json(figures.largest->start);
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
                      " MiB (report " + std::to_string(firstAt_) + ") to " +
                      mebibytesText(last_) + " MiB (report " +
                      std::to_string(lastAt_) + ")";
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
