// report_tee.cc: each report's figures and time, and the sinks in turn.
#include "reader/sinks/report_tee.h"

#include <utility>

#include "reader/log/found_time.h"
#include "reader/rows/trend_text.h"
#include "reader/text/text_escape.h"

namespace {

// The figures and the label's time of each report of a block, and what
// each sink works out of it, worked out on the thread that read it.
class TeePrepared : public PreparedReports {
 public:
  struct Item {
    ReportFigures figures;
    LabelTime found;
  };

  TeePrepared(uint64_t fits, std::vector<std::unique_ptr<SinkAhead>> aheads)
      : fits_(fits), aheads_(std::move(aheads)) {}

  void clear() override {
    items_.clear();
    for (const auto &ahead : aheads_) {
      if (ahead != nullptr) ahead->clear();
    }
  }
  void add(const LogReport &report) override {
    Item item;
    item.figures = figuresOf(report, fits_);
    item.found = foundTime(report);
    // A time without a year takes the year of the reports before it.
    const bool timed = item.found.kind != LabelTime::Kind::yearless;
    if (item.found.kind == LabelTime::Kind::dated) {
      item.figures.time = item.found.dated;
    }
    for (const auto &ahead : aheads_) {
      if (ahead != nullptr) ahead->add(report, item.figures, timed);
    }
    items_.push_back(item);
  }

  const Item &item(size_t index) const { return items_[index]; }
  const SinkAhead *ahead(size_t sink) const { return aheads_[sink].get(); }

 private:
  uint64_t fits_;
  std::vector<std::unique_ptr<SinkAhead>> aheads_;  // each sink's, or null
  std::vector<Item> items_;
};

}  // namespace

ReportTee::ReportTee(uint64_t fits, bool byRun, TextOut err)
    : fits_(fits),
      byRun_(byRun),
      err_(std::move(err)),
      times_([this](const std::string &text) { err_(text); }),
      counts_(Counts{}) {}

void ReportTee::trendOf(const JudgeSink *judge, uint64_t forecastSize) {
  judge_ = judge;
  forecastSize_ = forecastSize;
}

void ReportTee::beginFile(int64_t latest, bool modified) {
  if (byRun_) times_.beginRun();
  times_.beginFile(latest, modified);
}

std::unique_ptr<PreparedReports> ReportTee::preparedReports() const {
  std::vector<std::unique_ptr<SinkAhead>> aheads;
  for (const ReportSink *sink : sinks_) aheads.push_back(sink->ahead());
  return std::make_unique<TeePrepared>(fits_, std::move(aheads));
}

void ReportTee::report(const LogReport &report, const PreparedReports &prepared,
                       size_t index) {
  const auto &kept = static_cast<const TeePrepared &>(prepared);
  const TeePrepared::Item &item = kept.item(index);
  ReportFigures figures = item.figures;
  figures.time = times_.timeOf(report, item.found);
  hand(report, figures, Weighing::once, &prepared, index);
}

void ReportTee::report(const LogReport &report) {
  if (shownAhead_ && report.number == shownNumber_) {
    // Handed on already, as it stands: shown, then amended by each alert.
    shownAhead_ = false;
    return;
  }
  ReportFigures figures = figuresOf(report, fits_);
  figures.time = times_.timeOf(report);
  hand(report, figures, Weighing::once, nullptr, 0);
}

void ReportTee::shown(const LogReport &report) {
  ReportFigures figures = figuresOf(report, fits_);
  figures.time = times_.timeOf(report);
  shownAhead_ = true;
  shownNumber_ = report.number;
  shownTime_ = figures.time;
  hand(report, figures, Weighing::ahead, nullptr, 0);
}

void ReportTee::amended(const LogReport &report) {
  if (!shownAhead_ || report.number != shownNumber_) return;
  ReportFigures figures = figuresOf(report, fits_);
  figures.time = shownTime_;
  hand(report, figures, Weighing::amended, nullptr, 0);
}

void ReportTee::hand(const LogReport &report, const ReportFigures &figures,
                     Weighing weighing, const PreparedReports *prepared,
                     size_t index) {
  ++weighings_;
  Counts &counts = counts_.weighing(weighing);
  ++counts.reports;
  if (report.status != ReportStatus::whole) ++counts.notWhole;
  const auto *kept = static_cast<const TeePrepared *>(prepared);
  for (size_t i = 0; i < sinks_.size(); ++i) {
    sinks_[i]->report(SunkReport{report, figures, weighing,
                                 kept != nullptr ? kept->ahead(i) : nullptr,
                                 index});
  }
}

void ReportTee::problem(const std::string &where, const std::string &what) {
  std::string text;
  appendForTerminal(&text, where + ": " + what, std::string::npos);
  err_(text + "\n");
}

void ReportTee::finish() {
  end_.reports = counts_->reports;
  end_.anyNotWhole = counts_->notWhole > 0;
  if (judge_ != nullptr) end_.trend = judge_->trend();
  end_.forecast = forecastOf(end_.trend, forecastSize_);
  for (auto sink = sinks_.rbegin(); sink != sinks_.rend(); ++sink) {
    (*sink)->finish(end_);
  }
}
