// report_tee.h: the reports a LogReader finds, each with its figures and
// time, handed to every sink of the run in turn.
#ifndef TARQUELLON_READER_SINKS_REPORT_TEE_H_
#define TARQUELLON_READER_SINKS_REPORT_TEE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reader/figures/report_times.h"
#include "reader/log/log_sink.h"
#include "reader/sinks/judge_sink.h"
#include "reader/sinks/report_sink.h"
#include "reader/time/log_time.h"

// Works out each report's figures (report_figures.h) and its time
// (report_times.h), and hands the report to each sink in the order they
// were added; at the end they finish in the reverse order, so that what
// a sink writes at the end follows what those after it write. A report
// shown ahead from a pipe that fell quiet is handed on as it stands
// (Weighing::ahead) and then again for each late alert that amends it
// (Weighing::amended), never again once the reader gives it whole.
class ReportTee : public LogSink, public FileSink {
 public:
  // fits: the size of the fits column (0: none). byRun: each file a run
  // of its own, its times apart from the files' before. err: where
  // problems and times that go back are told.
  ReportTee(uint64_t fits, bool byRun, TextOut err);
  ReportTee(const ReportTee &) = delete;
  ReportTee &operator=(const ReportTee &) = delete;

  // sink, handed every report from here on; it outlives the tee.
  void add(ReportSink *sink) { sinks_.push_back(sink); }
  // The read's trend is judge's, its forecast of the size forecastSize;
  // none where no judge is named.
  void trendOf(const JudgeSink *judge, uint64_t forecastSize);

  void beginFile(int64_t latest, bool modified) override;
  void report(const LogReport &report) override;
  void shown(const LogReport &report) override;
  void amended(const LogReport &report) override;
  void problem(const std::string &where, const std::string &what) override;
  // Each report's figures and the time its label tells worked out ahead,
  // and what each sink works out ahead; the time of a label without a
  // year, and what follows from the reports before, are left to report().
  std::unique_ptr<PreparedReports> preparedReports() const override;
  void report(const LogReport &report, const PreparedReports &prepared,
              size_t index) override;
  // The sinks finished, with the whole read's figures.
  void finish();

  uint64_t reports() const { return counts_->reports; }
  // How often a report was handed on: each report, and again for each
  // late alert that amended one.
  uint64_t weighings() const { return weighings_; }
  bool anyNotWhole() const { return counts_->notWhole > 0; }
  // The whole read's figures, once finished.
  const ReadEnd &end() const { return end_; }

 private:
  void hand(const LogReport &report, const ReportFigures &figures,
            Weighing weighing, const PreparedReports *prepared, size_t index);

  uint64_t fits_;
  bool byRun_;
  TextOut err_;
  ReportTimes times_;
  std::vector<ReportSink *> sinks_;
  const JudgeSink *judge_ = nullptr;
  uint64_t forecastSize_ = 0;
  struct Counts {
    uint64_t reports = 0;
    uint64_t notWhole = 0;
  };
  AmendableState<Counts> counts_;
  uint64_t weighings_ = 0;
  // The report shown ahead, and its time.
  bool shownAhead_ = false;
  uint64_t shownNumber_ = 0;
  std::optional<LogTime> shownTime_;
  ReadEnd end_;
};

#endif  // TARQUELLON_READER_SINKS_REPORT_TEE_H_
