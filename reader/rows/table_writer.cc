// table_writer.cc: the table's columns, written once for header and rows.
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "reader/rows/row_writers.h"
#include "reader/text/figure_text.h"
#include "reader/text/person_size.h"
#include "reader/text/text_escape.h"

namespace {

constexpr size_t kLabelWidth = 20;

// What a column shows of one report.
struct Cell {
  const LogReport &report;
  const ReportFigures &figures;
  const RowOptions &options;
  size_t fileNumber;  // among the files given, from 1; 0: none of them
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
  // A file's number tells it apart from the others whatever its name, and
  // leaves the line its room; the files are listed above the header.
  const size_t number = cell.fileNumber;
  size_t used = 0;
  if (number == 0) {
    used = appendForTerminal(out, cell.report.file, std::string::npos);
  } else {
    used = appendCount(out, number);
  }
  return used + appendCounted(out, ":") + appendCount(out, cell.report.line);
}

// Each column's place in columns(), where a row is put straight into its
// line.
enum ColumnPlace : size_t {
  kReportColumn,
  kLineColumn,
  kRegsColumn,
  kTotalColumn,
  kMaxColumn,
  kLargestAtColumn,
  kFragColumn,
  kLimitColumn,
  kFitsColumn,
  kStatusColumn,
};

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
      {"total", 9, true, false,
       [](const Cell &cell, std::string *out) {
         return appendSize(out, cell.figures.total);
       }},
      {"max", 9, true, false,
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
         return appendForTerminal(out, limitShortName(cell.report.limits.names),
                                  7);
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

// The longest line before its label: every column at its widest value
// (a count's 20 digits, a limit's seven characters each shown as \xNN).
constexpr size_t kRowMost = 512;

// The row's columns as write() lays them out, put into a line of at most
// kRowMost bytes: each a space apart, padded to its width, the padding
// after a left-aligned value owed until the next is written.
struct Cells {
  char *line;
  size_t used = 0;
  size_t pending = 0;  // spaces owed before whatever comes next

  size_t size() const { return used; }
  void spaces(size_t count) {
    // Sixteen at once, as many as a column's padding ever is but the
    // label's: the line has room past what is used.
    static constexpr char kSpaces[] = "                ";
    if (count <= 16) {
      std::memcpy(line + used, kSpaces, 16);
    } else {
      std::memset(line + used, ' ', count);
    }
    used += count;
  }
  void put(const char *text, size_t size) {
    std::memcpy(line + used, text, size);
    used += size;
  }
  // The same from a value of at most kMostDigits bytes in a buffer of as
  // many: copied whole, and the line has room past what is used.
  void putValue(const char *value, size_t size) {
    std::memcpy(line + used, value, kMostDigits);
    used += size;
  }
  void separate() {
    if (used > 0 || pending > 0) ++pending;
  }
  // Before a value of the column that takes `shown` characters: the
  // padding owed, the space between columns, and a right-aligned column's
  // padding.
  void open(const Column &column, size_t shown) {
    separate();
    if (column.right && shown < column.width) pending += column.width - shown;
    spaces(pending);
  }
  // After it: a left-aligned column's padding, owed until the next.
  void close(const Column &column, size_t shown) {
    pending = !column.right && shown < column.width ? column.width - shown : 0;
  }
  // A value put into a buffer of kMostDigits bytes, up to end.
  void value(const Column &column, const char *value, const char *end) {
    const auto size = static_cast<size_t>(end - value);
    open(column, size);
    putValue(value, size);
    close(column, size);
  }
  // shown: the characters the size bytes take on a terminal.
  void text(const Column &column, const char *text, size_t size, size_t shown) {
    open(column, shown);
    put(text, size);
    close(column, shown);
  }
  void text(const Column &column, const char *text, size_t size) {
    this->text(column, text, size, size);
  }
};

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
    for (size_t i = 0; i < options_.files.size(); ++i) {
      const std::string &file = options_.files[i];
      *out += "file ";
      appendDecimal(out, i + 1);
      *out += ": ";
      if (file == "-") {
        *out += "stdin";
      } else {
        appendForTerminal(out, file, std::string::npos);
      }
      *out += '\n';
    }
    write(out, [](const Column &column, std::string *text) {
      return appendCounted(text, column.header);
    });
  }

  void row(const LogReport &report, const ReportFigures &figures,
           std::string *out) const override {
    if (options_.showFiles) {
      const Cell cell{report, figures, options_, fileNumber(report.file)};
      write(out, [&cell](const Column &column, std::string *text) {
        return column.value(cell, text);
      });
      return;
    }
    // The same columns as write() lays out, each value put straight into
    // the line: every value but the label and a limit's name is ASCII.
    char text[kRowMost];
    Cells cells{text};
    char value[kMostDigits];
    const std::vector<Column> &all = columns();
    cells.value(all[kReportColumn], value, putDecimal(value, report.number));
    cells.value(all[kLineColumn], value, putDecimal(value, report.line));
    cells.value(all[kRegsColumn], value,
                putDecimal(value, report.regions.size()));
    cells.value(all[kTotalColumn], value,
                putSizeForPerson(value, figures.total));
    cells.value(all[kMaxColumn], value,
                putSizeForPerson(value, figures.largestSize));
    if (figures.largest == nullptr) {
      cells.text(all[kLargestAtColumn], "-", 1);
    } else {
      cells.value(all[kLargestAtColumn], value,
                  putAddress(value, figures.largest->start));
    }
    if (figures.total == 0) {
      cells.text(all[kFragColumn], "-", 1);
    } else {
      cells.value(all[kFragColumn], value, putFragmentation(value, figures));
    }
    const Column &limit = all[kLimitColumn];
    if (report.limits.names.empty()) {
      cells.text(limit, "-", 1);
    } else {
      std::string shown;
      const size_t used = appendForTerminal(
          &shown, limitShortName(report.limits.names), limit.width);
      cells.text(limit, shown.data(), shown.size(), used);
    }
    if (options_.fits) {
      cells.value(all[kFitsColumn], value, putDecimal(value, figures.fits));
    }
    const char *status = statusText(report.status);
    cells.text(all[kStatusColumn], status, std::strlen(status));
    const size_t start = out->size();
    out->append(text, cells.size());
    // An empty label would leave only the padding before it.
    if (!report.label.empty()) {
      out->append(cells.pending + 1, ' ');
      appendForTerminal(out, report.label, kLabelWidth);
    }
    // An empty last value leaves the padding before it behind.
    size_t end = out->size();
    while (end > start && (*out)[end - 1] == ' ') --end;
    out->resize(end);
    *out += '\n';
  }

 private:
  // The file's number among those given, from 1 (the first of equal
  // names); 0 where it is none of them. A file's reports come one after
  // another, and the files are many where each is small: the last answer
  // is kept, the others looked up, not searched for in a row each.
  size_t fileNumber(const std::string &file) const {
    const std::vector<std::string> &files = options_.files;
    if (lookedUp_ && file == files[last_]) return numberAt_[last_];
    if (lookedUp_ && last_ + 1 < files.size() && file == files[last_ + 1]) {
      return numberAt_[++last_];
    }
    if (numberAt_.empty()) {
      for (size_t i = 0; i < files.size(); ++i) {
        numberAt_.push_back(numbers_.emplace(files[i], i + 1).first->second);
      }
    }
    const auto found = numbers_.find(file);
    if (found == numbers_.end()) return 0;
    lookedUp_ = true;
    last_ = found->second - 1;
    return found->second;
  }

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
  // Each writer is used by one thread at a time.
  // Each file's number (the first of its name's), and the file looked up
  // last: the next is most often the one after it.
  mutable std::unordered_map<std::string, size_t> numbers_;
  mutable std::vector<size_t> numberAt_;
  mutable bool lookedUp_ = false;
  mutable size_t last_ = 0;
  mutable std::string
      cell_;  // a right-aligned value, kept to spare allocations
};

}  // namespace

std::unique_ptr<RowWriter> tableWriter(const RowOptions &options) {
  return std::make_unique<TableWriter>(options);
}
