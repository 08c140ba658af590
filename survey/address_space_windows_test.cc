// address_space_windows_test.cc: the report of this very process against
// the test's own walk with VirtualQuery, within the application's bounds,
// and a query that fails.
#include "survey/address_space_windows.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "survey/address_space_test_util.h"
#include "tests/report_lines.h"
#include "tests/stdout_capture.h"

namespace {

// Every free run over 16 MiB, from the test's own walk with VirtualQuery
// over the application bounds: adjacent free answers make one run.
std::vector<std::pair<uintmax_t, uintmax_t>> freeRunsByVirtualQuery() {
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  const auto highest =
      reinterpret_cast<uintptr_t>(system.lpMaximumApplicationAddress);
  std::vector<std::pair<uintmax_t, uintmax_t>> runs;
  uintmax_t runStart = 0;
  uintmax_t runEnd = 0;
  const auto endRun = [&] {
    if (runEnd - runStart > holes::kFlank) runs.emplace_back(runStart, runEnd);
    runStart = runEnd = 0;
  };
  MEMORY_BASIC_INFORMATION info{};
  for (auto cursor =
           reinterpret_cast<uintptr_t>(system.lpMinimumApplicationAddress);
       cursor < highest &&
       VirtualQuery(reinterpret_cast<LPCVOID>(cursor), &info, sizeof info) != 0;
       cursor =
           reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize) {
    const auto start = reinterpret_cast<uintmax_t>(info.BaseAddress);
    if (info.State != MEM_FREE) {
      endRun();
      continue;
    }
    if (runEnd != start) {
      endRun();
      runStart = start;
    }
    runEnd = start + info.RegionSize;
  }
  endRun();
  return runs;
}

TEST(WindowsAddressSpaceBounds, ListsEveryFreeRunThatVirtualQueryAnswers) {
  // The process may change between the two walks (Wine's own threads map
  // memory too): a few tries for two that agree.
  std::vector<std::pair<uintmax_t, uintmax_t>> listed;
  std::vector<std::pair<uintmax_t, uintmax_t>> expected;
  for (int attempt = 0; attempt < 5; ++attempt) {
    expected = freeRunsByVirtualQuery();
    const Report report = reportOwnSpace();
    ASSERT_TRUE(report.whole) << report.fault;
    listed.clear();
    for (const ReportLine &line : regionLines(report.printed)) {
      ASSERT_FALSE(line.size.empty()) << report.printed;
      listed.emplace_back(line.start, line.end);
    }
    if (listed == expected) break;
  }
  EXPECT_EQ(listed, expected);
  EXPECT_FALSE(listed.empty());
}

TEST(WindowsAddressSpaceBounds, ListsOnlyAddressesWithinTheApplicationBounds) {
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  const auto lowest =
      reinterpret_cast<uintmax_t>(system.lpMinimumApplicationAddress);
  const auto highest =
      reinterpret_cast<uintmax_t>(system.lpMaximumApplicationAddress);
  const Report report = reportOwnSpace();
  const std::vector<ReportLine> lines = regionLines(report.printed);
  ASSERT_FALSE(lines.empty()) << report.printed;
  uintmax_t previousEnd = 0;
  for (const ReportLine &line : lines) {
    SCOPED_TRACE(line.size);
    ASSERT_FALSE(line.size.empty()) << report.printed;
    EXPECT_GE(line.start, lowest);
    EXPECT_LE(line.end, highest + 1);
    EXPECT_GT(line.start, previousEnd) << "lines rise, each run once";
    previousEnd = line.end;
  }
}

TEST(WindowsAddressSpaceBounds, AQueryThatFailsSaysWhy) {
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  // Past the application's part of the space, VirtualQuery answers 0 with
  // ERROR_INVALID_PARAMETER.
  const uintptr_t beyond =
      reinterpret_cast<uintptr_t>(system.lpMaximumApplicationAddress) + 1;
  VirtualQueryContext context{0};
  RegionAnswer answer{123, true};
  EXPECT_FALSE(virtualQueryRegionAt(&context, beyond, &answer));
  EXPECT_EQ(context.lastError, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  char text[256];
  describeVirtualQueryFault(&context, text, sizeof text);
  const std::string described = text;
  EXPECT_EQ(described.rfind("VirtualQuery failed: ", 0), 0u) << described;
  EXPECT_NE(described.find("(error 87)"), std::string::npos) << described;
  EXPECT_EQ(described.find('\n'), std::string::npos) << described;
  EXPECT_EQ(described.find('\r'), std::string::npos) << described;
  // The system's text without its full stop, line break or blanks, for
  // errors that have one.
  for (const DWORD error :
       {DWORD{ERROR_INVALID_PARAMETER}, DWORD{ERROR_ACCESS_DENIED},
        DWORD{ERROR_NOT_ENOUGH_MEMORY}}) {
    SCOPED_TRACE(error);
    VirtualQueryContext failed{error};
    describeVirtualQueryFault(&failed, text, sizeof text);
    const std::string line = text;
    const std::string ending = " (error " + std::to_string(error) + ")";
    ASSERT_GT(line.size(), ending.size() + 21) << line;
    EXPECT_EQ(line.substr(line.size() - ending.size()), ending);
    const char last = line[line.size() - ending.size() - 1];
    EXPECT_TRUE(last != '.' && last != ' ' && last != '\n' && last != '\r')
        << line;
  }
}

// The system's own answers: a commit limit and what is left of it, and the
// program's own header read. The test binary carries no flag of its own on
// 32-bit Windows; every 64-bit program is large-address aware.
TEST(WindowsAddressSpaceLimits, TheSystemAnswersTheCommitAndTheFlag) {
  const WindowsLimitAnswers answers = askWindowsLimits();
  ASSERT_TRUE(answers.memoryStatus) << answers.memoryStatusError;
  EXPECT_GT(answers.totalPageFile, 0u);
  EXPECT_LE(answers.availPageFile, answers.totalPageFile);
  if (sizeof(void *) == 8) {
    EXPECT_FALSE(answers.wow64);
    EXPECT_TRUE(answers.largeAddressAware);
  } else {
    EXPECT_FALSE(answers.largeAddressAware);
  }
  // The report runs with them, and tells the commit only where it weighs
  // less than the largest region listed.
  SurveyNotes notes{};
  const std::string printed =
      captureStdout([&] { EXPECT_TRUE(addressSpaceCheck(&notes)); });
  EXPECT_TRUE(isOneReport(printed)) << printed;
  bool commitTold = false;
  for (const char *line : notes.nearerLimits) {
    if (std::string(line).rfind("The commit limit (", 0) == 0)
      commitTold = true;
  }
  if (answers.processMemoryLimit == 0 && answers.jobMemoryLimit == 0) {
    EXPECT_EQ(commitTold, answers.availPageFile < notes.largestListed)
        << notes.nearerLimits[0];
  }
}

}  // namespace
