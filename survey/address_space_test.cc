// address_space_test.cc: the report of this very process, around holes the
// test makes in reservations of its own, also while another thread changes
// the pages beside them; each system makes them its own way.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "survey/address_space_test_util.h"
#include "survey/churn_test_util.h"
#include "tests/report_lines.h"
#include "tests/report_taker.h"

namespace {

TEST(AddressSpace, ListsHolesLargerThanSixteenMebibytesExactly) {
  const HoleLayout layout;
  ASSERT_NE(layout.base(), 0u);
  const BoundsNoted bounds = noteBounds();
  const Report report = reportOwnSpace();
  EXPECT_TRUE(report.whole) << report.fault;
  holes::expectHolesListed(report.printed, layout.base());
  expectWithinBounds(report.printed, bounds);
}

TEST(AddressSpace, EveryListedRegionCanBeTakenWhole) {
  if (takeWholeSkipReason() != nullptr) GTEST_SKIP() << takeWholeSkipReason();
  const HoleLayout layout;
  ASSERT_NE(layout.base(), 0u);
  // The test's own heap may grow into a listed region between the report
  // and the taking: a few tries for one in which it did not.
  std::vector<std::string> refused;
  for (int attempt = 0; attempt < 5; ++attempt) {
    const Report report = reportOwnSpace();
    ASSERT_TRUE(report.whole) << report.fault;
    const std::vector<ReportLine> lines = regionLines(report.printed);
    ASSERT_FALSE(lines.empty()) << report.printed;
    refused.clear();
    for (const ReportLine &line : lines) {
      std::string why = takeWhole(line);
      if (!why.empty()) refused.push_back(std::move(why));
    }
    if (refused.empty()) break;
  }
  EXPECT_TRUE(refused.empty()) << refused.front();
}

TEST(AddressSpace, StaysWholeWhileAnotherThreadChangesItsPages) {
  if (churn::skipReason() != nullptr) GTEST_SKIP() << churn::skipReason();
  std::atomic<uintptr_t> churnBase{0};
  // The thread, and the stack the system makes for it, come before the
  // layout, so that the stack takes none of its holes.
  Churn changes(holes::kChurnPages, churn::kKinds,
                [&](const ChurnStep &step) { churn::change(churnBase, step); });
  const HoleLayout layout;
  ASSERT_NE(layout.base(), 0u);
  churnBase = layout.base() + holes::kChurnOffset;
  churn::prepare(churnBase);
  const BoundsNoted bounds = noteBounds();
  changes.start();
  while (changes.steps() == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const int reports = forAWhile(churn::kReports, 30, [&] {
    const Report report = reportOwnSpace();
    ASSERT_TRUE(report.whole) << report.fault << "\n" << report.printed;
    holes::expectHolesListed(report.printed, layout.base());
    expectWithinBounds(report.printed, bounds);
  });
  EXPECT_GT(reports, 20);
}

}  // namespace
