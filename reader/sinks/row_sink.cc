// row_sink.cc: the rows and the changes, each as its report comes or
// written ahead with its block.
#include "reader/sinks/row_sink.h"

#include <utility>
#include <vector>

namespace {

// Where a report's text written ahead lies in the block's text.
struct Written {
  size_t at = 0;
  size_t size = 0;
  bool written = false;
};

// Text written ahead of each report of a block, one after another.
class TextAhead : public SinkAhead {
 public:
  void clear() override {
    items_.clear();
    text_.clear();
  }
  // The index-th report's text, where it was written: to held as it
  // lies, else into row.
  bool take(size_t index, const HeldOut &held, std::string *row) const {
    const Written &item = items_[index];
    if (!item.written) return false;
    if (held) {
      if (item.size > 0) held(text_.data() + item.at, item.size);
    } else {
      row->assign(text_, item.at, item.size);
    }
    return true;
  }

 protected:
  std::vector<Written> items_;
  std::string text_;
};

class RowsAhead : public TextAhead {
 public:
  explicit RowsAhead(std::unique_ptr<RowWriter> rows)
      : rows_(std::move(rows)) {}

  void add(const LogReport &report, const ReportFigures &figures,
           bool timed) override {
    Written item;
    if (timed) {
      item.at = text_.size();
      rows_->row(report, figures, &text_);
      item.size = text_.size() - item.at;
      item.written = true;
    }
    items_.push_back(item);
  }

 private:
  std::unique_ptr<RowWriter> rows_;
};

class ChangesAhead : public TextAhead {
 public:
  explicit ChangesAhead(bool placed) : before_(placed) {}

  void clear() override {
    TextAhead::clear();
    before_.forget();
  }
  void add(const LogReport &report, const ReportFigures &figures,
           bool) override {
    Written item;
    item.at = text_.size();
    item.written =
        before_.write(report, figures.largestSize, ChangeText{&text_, nullptr});
    item.size = text_.size() - item.at;
    before_.keep(report, figures.largestSize);
    items_.push_back(item);
  }

 private:
  ReportChanges before_;  // the block's report before the next
};

}  // namespace

RowSink::RowSink(MakeWriter make, TextOut out)
    : make_(std::move(make)), rows_(make_()), out_(std::move(out)) {
  std::string header;
  rows_->header(&header);
  if (!header.empty()) out_(header);
}

std::unique_ptr<SinkAhead> RowSink::ahead() const {
  return std::make_unique<RowsAhead>(make_());
}

void RowSink::report(const SunkReport &sunk) {
  row_.clear();
  if (sunk.weighing == Weighing::amended) {
    rows_->amendedRow(sunk.report, sunk.figures, &row_);
  } else if (sunk.ahead != nullptr && static_cast<const RowsAhead *>(sunk.ahead)
                                          ->take(sunk.index, held_, &row_)) {
    if (held_) return;
  } else {
    rows_->row(sunk.report, sunk.figures, &row_);
  }
  out_(row_);
}

ChangesSink::ChangesSink(bool placed, TextOut out)
    : placed_(placed), out_(std::move(out)), before_(ReportChanges(placed)) {}

std::unique_ptr<SinkAhead> ChangesSink::ahead() const {
  return std::make_unique<ChangesAhead>(placed_);
}

void ChangesSink::report(const SunkReport &sunk) {
  ReportChanges &before = before_.weighing(sunk.weighing);
  // An amended report's changes were written as it was shown.
  if (sunk.weighing != Weighing::amended) write(sunk, before);
  before.keep(sunk.report, sunk.figures.largestSize);
}

void ChangesSink::write(const SunkReport &sunk, const ReportChanges &before) {
  const auto *ahead = static_cast<const ChangesAhead *>(sunk.ahead);
  text_.clear();
  if (ahead != nullptr && ahead->take(sunk.index, held_, &text_)) {
    if (held_) return;
  } else {
    const ChangeText out{&text_, [this](std::string *text) {
                           out_(*text);
                           text->clear();
                         }};
    before.write(sunk.report, sunk.figures.largestSize, out);
  }
  if (!text_.empty()) out_(text_);
}
