// table_writer.cc: the table's columns, written once for header and rows.
#include <cstdio>
#include <string_view>
#include <vector>

#include "reader/row_writers.h"
#include "reader/text_escape.h"

namespace {

constexpr uint64_t kTiB = uint64_t{1} << 40;
constexpr size_t kLabelWidth = 20;

// What a column shows of one report.
struct Cell {
  const LogReport &report;
  const ReportFigures &figures;
  const RowOptions &options;
};

struct Column {
  const char *header;
  size_t width;
  bool right;     // aligned to the right
  bool fitsOnly;  // shown only where --fits asks for it
  // Appends the value; answers the characters it takes on a terminal.
  size_t (*value)(const Cell &cell, std::string *out);
};

size_t appendCounted(std::string *out, std::string_view text) {
  *out += text;
  return text.size();
}

size_t appendCount(std::string *out, uint64_t value) {
  const size_t before = out->size();
  appendDecimal(out, value);
  return out->size() - before;
}

size_t appendSize(std::string *out, uint64_t bytes) {
  const size_t before = out->size();
  appendSizeForPerson(out, bytes);
  return out->size() - before;
}

size_t lineValue(const Cell &cell, std::string *out) {
  if (!cell.options.showFiles) {
    return appendCount(out, cell.report.line);
  }
  // The file's end tells it apart from the others, and the line must show.
  const std::string line = ":" + std::to_string(cell.report.line);
  const size_t room = line.size() < 6 ? 6 - line.size() : 1;
  return appendTailForTerminal(out, cell.report.file, room) +
         appendCounted(out, line);
}

const std::vector<Column> &columns() {
  static const std::vector<Column> all = {
      {"report", 6, true, false,
       [](const Cell &cell, std::string *out) {
         return appendCount(out, cell.report.number);
       }},
      {"line", 6, false, false, lineValue},
      {"regs", 4, true, false,
       [](const Cell &cell, std::string *out) {
         return appendCount(out, cell.report.regions.size());
       }},
      {"total MiB", 9, true, false,
       [](const Cell &cell, std::string *out) {
         return appendSize(out, cell.figures.total);
       }},
      {"max MiB", 9, true, false,
       [](const Cell &cell, std::string *out) {
         return appendSize(out, cell.figures.largestSize);
       }},
      {"largest at", 14, false, false,
       [](const Cell &cell, std::string *out) {
         if (cell.figures.largest == nullptr) return appendCounted(out, "-");
         const size_t before = out->size();
         appendAddress(out, cell.figures.largest->start);
         return out->size() - before;
       }},
      {"frag", 5, true, false,
       [](const Cell &cell, std::string *out) {
         if (cell.figures.total == 0) return appendCounted(out, "-");
         appendFragmentation(out, cell.figures);
         return size_t{5};
       }},
      {"limit", 7, false, false,
       [](const Cell &cell, std::string *out) {
         if (cell.report.limits.names.empty()) return appendCounted(out, "-");
         return appendForTerminal(out, limitShortName(cell.report.limits), 7);
       }},
      {"fits", 8, true, true,
       [](const Cell &cell, std::string *out) {
         return appendCount(out, cell.figures.fits);
       }},
      {"status", 11, false, false,
       [](const Cell &cell, std::string *out) {
         return appendCounted(out, statusText(cell.report.status));
       }},
      {"label", 0, false, false,
       [](const Cell &cell, std::string *out) {
         return appendForTerminal(out, cell.report.label, kLabelWidth);
       }},
  };
  return all;
}

class TableWriter : public RowWriter {
 public:
  explicit TableWriter(const RowOptions &options) : options_(options) {
    for (const Column &column : columns()) {
      if (options_.fits || !column.fitsOnly) {
        shown_.push_back(&column);
      }
    }
  }

  void header(std::string *out) const override {
    write(out, [](const Column &column, std::string *text) {
      return appendCounted(text, column.header);
    });
  }

  void row(const LogReport &report, const ReportFigures &figures,
           std::string *out) const override {
    const Cell cell{report, figures, options_};
    write(out, [&cell](const Column &column, std::string *text) {
      return column.value(cell, text);
    });
  }

 private:
  // Each column padded to its width, a space apart, with no space at the
  // line's end.
  template <typename Value>
  void write(std::string *out, Value value) const {
    size_t pending = 0;  // spaces owed before whatever comes next
    for (size_t i = 0; i < shown_.size(); ++i) {
      const Column &column = *shown_[i];
      if (i > 0) ++pending;
      if (!column.right) {
        out->append(pending, ' ');
        const size_t used = value(column, out);
        pending = used < column.width ? column.width - used : 0;
        continue;
      }
      // Right-aligned: the value is written aside, to be padded before it.
      cell_.clear();
      const size_t used = value(column, &cell_);
      if (used < column.width) pending += column.width - used;
      out->append(pending, ' ');
      *out += cell_;
      pending = 0;
    }
    // An empty last value leaves the padding before it behind.
    const size_t end = out->find_last_not_of(' ');
    out->resize(end == std::string::npos ? 0 : end + 1);
    *out += '\n';
  }

  RowOptions options_;
  std::vector<const Column *> shown_;
  mutable std::string
      cell_;  // a right-aligned value, kept to spare allocations
};

}  // namespace

std::string limitShortName(const NearerLimits &limits) {
  if (limits.names.empty()) return "-";
  std::string shown;
  std::string_view names(limits.names);
  while (!names.empty()) {
    const size_t end = names.find(", ");
    std::string_view name = names.substr(0, end);
    names = end == std::string_view::npos ? "" : names.substr(end + 2);
    if (!shown.empty()) shown += '+';
    if (name.substr(0, 7) == "RLIMIT_") {
      shown += name.substr(7);
    } else if (name.find("map") != std::string_view::npos) {
      shown += "maps";
    } else {
      shown += name;
    }
  }
  return shown;
}

void appendSizeForPerson(std::string *out, uint64_t bytes) {
  constexpr size_t kWidth = 9;
  // Below this every "%.3f" of MiB fits the width: the report's own figure.
  constexpr uint64_t kExact = uint64_t{99999} << 20;
  if (bytes < kExact) {
    appendMebibytes(out, bytes);
    return;
  }
  const bool tebibytes = bytes >= kTiB;
  if (tebibytes && bytes < (uint64_t{1} << 57)) {
    // A 64-bit process's sizes, without printf: two decimals, or one from
    // 100 TiB, as rounded.
    const uint64_t hundredths = (bytes * 100 + kTiB / 2) / kTiB;
    const bool two = hundredths < 10000;
    const uint64_t shown = two ? hundredths : (bytes * 10 + kTiB / 2) / kTiB;
    appendDecimal(out, shown / (two ? 100 : 10));
    *out += '.';
    if (two) *out += static_cast<char>('0' + shown / 10 % 10);
    *out += static_cast<char>('0' + shown % 10);
    *out += " TiB";
    return;
  }
  const double value = static_cast<double>(bytes) /
                       (tebibytes ? static_cast<double>(kTiB) : 1048576.0);
  const char *unit = tebibytes ? " TiB" : "";
  char text[48];
  // As many decimals as fit, after rounding (99.999 TiB is "100.0 TiB").
  for (int decimals = tebibytes ? 2 : 3;; --decimals) {
    const int size =
        std::snprintf(text, sizeof text, "%.*f%s", decimals, value, unit);
    if (size <= static_cast<int>(kWidth) || decimals == 0) break;
  }
  *out += text;
}

std::string sizeText(uint64_t bytes) {
  std::string text;
  appendSizeForPerson(&text, bytes);
  if (bytes < kTiB) text += " MiB";
  return text;
}

std::unique_ptr<RowWriter> tableWriter(const RowOptions &options) {
  return std::make_unique<TableWriter>(options);
}
