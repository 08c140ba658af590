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
    ReportFigures figures;  // largest: only whether it is null (see largest)
    LabelTime found;
    // The largest region, kept here: the report may be handed on without
    // its regions.
    Region largest;
  };

  // readsRegions: by timed (SinkAhead::add), whether any sink reads a
  // report's regions.
  TeePrepared(uint64_t fits, std::vector<std::unique_ptr<SinkAhead>> aheads,
              const bool readsRegions[2])
      : fits_(fits),
        aheads_(std::move(aheads)),
        readsRegions_{readsRegions[0], readsRegions[1]} {}

  void clear() override {
    items_.clear();
    for (const auto &ahead : aheads_) {
      if (ahead != nullptr) ahead->clear();
    }
  }
  bool add(const LogReport &report) override {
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
    if (item.figures.largest != nullptr) item.largest = *item.figures.largest;
    items_.push_back(item);
    return readsRegions_[timed];
  }

  // The index-th report's figures, its time the label's where it tells one
  // whole.
  ReportFigures figures(size_t index) const {
    const Item &item = items_[index];
    ReportFigures figures = item.figures;
    if (figures.largest != nullptr) figures.largest = &item.largest;
    return figures;
  }
  const LabelTime &found(size_t index) const { return items_[index].found; }
  const SinkAhead *ahead(size_t sink) const { return aheads_[sink].get(); }

 private:
  uint64_t fits_;
  std::vector<std::unique_ptr<SinkAhead>> aheads_;  // each sink's, or null
  std::vector<Item> items_;
  bool readsRegions_[2];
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
  bool readsRegions[2] = {false, false};
  for (const ReportSink *sink : sinks_) {
    aheads.push_back(sink->ahead());
    for (const bool timed : {false, true}) {
      readsRegions[timed] = readsRegions[timed] || sink->readsRegions(timed);
    }
  }
  return std::make_unique<TeePrepared>(fits_, std::move(aheads), readsRegions);
}

void ReportTee::report(const LogReport &report, const PreparedReports &prepared,
                       size_t index) {
  const auto &kept = static_cast<const TeePrepared &>(prepared);
  ReportFigures figures = kept.figures(index);
  figures.time = times_.timeOf(report, kept.found(index));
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
