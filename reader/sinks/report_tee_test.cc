// report_tee_test.cc: the tee hands each report to its sinks in order, and
// a report shown ahead, then amended, as each sink weighs it; a sink's
// state put back as it stood before the report shown ahead.
#include "reader/sinks/report_tee.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// Each call it is handed, as "NAME:WHAT NUMBER" and "NAME:finish".
class Recording : public ReportSink {
 public:
  Recording(std::string name, std::vector<std::string> *calls)
      : name_(std::move(name)), calls_(calls) {}

  void report(const SunkReport &sunk) override {
    static const char *const kWeighing[] = {"once", "ahead", "amended"};
    calls_->push_back(name_ + ":" + kWeighing[static_cast<int>(sunk.weighing)] +
                      " " + std::to_string(sunk.report.number));
  }
  void finish(const ReadEnd &end) override {
    calls_->push_back(name_ + ":finish " + std::to_string(end.reports));
  }

 private:
  std::string name_;
  std::vector<std::string> *calls_;
};

LogReport reportOf(uint64_t number, uint64_t size,
                   ReportStatus status = ReportStatus::whole) {
  LogReport report;
  report.number = number;
  report.file = "log.txt";
  report.line = number * 3;
  report.status = status;
  report.regions.push_back(Region{0x10000000, 0x10000000 + size});
  return report;
}

TEST(ReportTee, HandsEachReportInOrderAndFinishesInTheReverse) {
  std::vector<std::string> calls;
  Recording first("first", &calls);
  Recording second("second", &calls);
  ReportTee tee(0, false, [](const std::string &) {});
  tee.add(&first);
  tee.add(&second);
  tee.beginFile(1797000000, true);
  tee.report(reportOf(1, 1 << 24));
  tee.report(reportOf(2, 1 << 24, ReportStatus::cutOff));
  tee.finish();
  const std::vector<std::string> expected = {
      "first:once 1",  "second:once 1",   "first:once 2",
      "second:once 2", "second:finish 2", "first:finish 2"};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(tee.reports(), 2u);
  EXPECT_TRUE(tee.anyNotWhole());
}

// Shown ahead, then amended by each late alert, and never handed on again
// once whole; an amendment of any other report is no amendment.
TEST(ReportTee, HandsAReportShownAheadOnceAndEachAmendmentInItsPlace) {
  std::vector<std::string> calls;
  Recording sink("sink", &calls);
  ReportTee tee(0, false, [](const std::string &) {});
  tee.add(&sink);
  tee.beginFile(1797000000, true);
  tee.report(reportOf(1, 1 << 24));
  tee.shown(reportOf(2, 1 << 25));
  tee.amended(reportOf(2, 1 << 24, ReportStatus::stopsShort));
  tee.amended(reportOf(3, 1 << 24));
  tee.amended(reportOf(2, 1 << 23, ReportStatus::stopsShort));
  tee.report(reportOf(2, 1 << 23, ReportStatus::stopsShort));
  tee.amended(reportOf(2, 1 << 22));
  tee.report(reportOf(3, 1 << 24));
  tee.finish();
  const std::vector<std::string> expected = {"sink:once 1",    "sink:ahead 2",
                                             "sink:amended 2", "sink:amended 2",
                                             "sink:once 3",    "sink:finish 3"};
  EXPECT_EQ(calls, expected);
  // Weighed five times, three reports: the one amended counted once, as it
  // stands last.
  EXPECT_EQ(tee.weighings(), 5u);
  EXPECT_EQ(tee.reports(), 3u);
  EXPECT_TRUE(tee.anyNotWhole());
}

TEST(AmendableState, PutsBackWhatStoodBeforeTheReportWeighedAhead) {
  AmendableState<std::vector<int>> state(std::vector<int>{});
  state.weighing(Weighing::once).push_back(1);
  state.weighing(Weighing::ahead).push_back(2);
  EXPECT_EQ(*state, (std::vector<int>{1, 2}));
  state.weighing(Weighing::amended).push_back(3);
  EXPECT_EQ(*state, (std::vector<int>{1, 3}));
  state.weighing(Weighing::amended).push_back(4);
  EXPECT_EQ(*state, (std::vector<int>{1, 4}));
  state.weighing(Weighing::once).push_back(5);
  EXPECT_EQ(*state, (std::vector<int>{1, 4, 5}));
}

}  // namespace
