// address_space_windows_test.cc: the report of this very process, around
// holes the test leaves between reservations of its own, also while another
// thread changes them, and against the test's own walk with VirtualQuery.
#include "survey/address_space_windows.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "survey/address_space_test_util.h"
#include "survey/churn_test_util.h"
#include "tests/report_lines.h"

namespace {

using holes::kFlanks;
using holes::Range;

void releaseFlanks(const std::vector<void *> &flanks) {
  for (void *flank : flanks) VirtualFree(flank, 0, MEM_RELEASE);
}

// A free stretch with room for the whole layout, on the allocation
// granularity, from `from` upward; 0 if there is none.
uintptr_t findRoom(uintptr_t from) {
  constexpr uintptr_t kGranularity = 0x10000;
  MEMORY_BASIC_INFORMATION info{};
  for (uintptr_t cursor = from;
       VirtualQuery(reinterpret_cast<LPCVOID>(cursor), &info, sizeof info) != 0;
       cursor += info.RegionSize) {
    const uintptr_t start =
        (cursor + kGranularity - 1) / kGranularity * kGranularity;
    if (info.State == MEM_FREE && cursor + info.RegionSize > start &&
        cursor + info.RegionSize - start >= holes::kLayoutSize) {
      return start;
    }
  }
  return 0;
}

// Reserves the layout's flanks at their fixed places in free room; tries
// again should another thread take the room meanwhile. On 64-bit Windows
// the room lies above 4 GiB, so that the report must print whole addresses.
bool reserveFlanks(uintptr_t *base, std::vector<void *> *flanks) {
  const uintptr_t from = sizeof(void *) == 8
                             ? static_cast<uintptr_t>(0x100000000ULL)
                             : static_cast<uintptr_t>(0x10000);
  for (int attempt = 0; attempt < 8; ++attempt) {
    *base = findRoom(from);
    if (*base == 0) return false;
    flanks->clear();
    for (const Range &flank : kFlanks) {
      void *want = reinterpret_cast<void *>(*base + flank.offset);
      void *got = VirtualAlloc(want, flank.size, MEM_RESERVE, PAGE_NOACCESS);
      if (got != want) {
        if (got != nullptr) VirtualFree(got, 0, MEM_RELEASE);
        break;
      }
      flanks->push_back(got);
    }
    if (flanks->size() == std::size(kFlanks)) return true;
    releaseFlanks(*flanks);
  }
  return false;
}

// The layout's flanks, reserved for as long as it lives.
class HoleLayout {
 public:
  HoleLayout() {
    if (!reserveFlanks(&base_, &flanks_)) {
      ADD_FAILURE() << "no room for the layout";
      base_ = 0;
    }
  }
  ~HoleLayout() { releaseFlanks(flanks_); }
  HoleLayout(const HoleLayout &) = delete;
  HoleLayout &operator=(const HoleLayout &) = delete;

  uintptr_t base() const { return base_; }

 private:
  uintptr_t base_ = 0;
  std::vector<void *> flanks_;
};

TEST(WindowsAddressSpace, ListsHolesLargerThanSixteenMebibytesExactly) {
  const HoleLayout layout;
  ASSERT_NE(layout.base(), 0u);
  const Report report = reportOwnSpace();
  EXPECT_TRUE(report.whole) << report.fault;
  holes::expectHolesListed(report.printed, layout.base());
  if (sizeof(void *) == 8) {
    EXPECT_GT(layout.base(), 0xffffffffu) << "the holes should lie above 4 GiB";
  }
}

TEST(WindowsAddressSpace, StaysWholeWhileAnotherThreadChangesItsPages) {
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  const uintptr_t page = system.dwPageSize;
  uintptr_t churnBase = 0;
  const auto pageAt = [&](uint32_t index) {
    return reinterpret_cast<void *>(churnBase + index * page);
  };
  // Commits, protects and decommits runs of pages inside a reserved flank,
  // which splits and joins its regions.
  Churn churn(holes::kChurnPages, 3, [&](const ChurnStep &change) {
    void *const first = pageAt(change.first);
    const SIZE_T size = change.count * page;
    DWORD old = 0;
    switch (change.kind) {
      case 0:
        VirtualAlloc(first, size, MEM_COMMIT, PAGE_READWRITE);
        break;
      case 1:
        VirtualProtect(first, size, PAGE_READONLY, &old);
        break;
      default:
        VirtualFree(first, size, MEM_DECOMMIT);
    }
  });
  const HoleLayout layout;
  ASSERT_NE(layout.base(), 0u);
  churnBase = layout.base() + holes::kChurnOffset;
  churn.start();
  while (churn.steps() == 0) Sleep(1);
  const int reports = forAWhile(200, 30, [&] {
    const Report report = reportOwnSpace();
    ASSERT_TRUE(report.whole) << report.fault << "\n" << report.printed;
    holes::expectHolesListed(report.printed, layout.base());
  });
  EXPECT_GT(reports, 20);
}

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

// Reserves the region from its first allocation-granularity boundary (a
// reservation starts on one, every 64 KiB) to its end, and releases it
// again; "" where that worked, else why not.
std::string reserveWhole(const ReportLine &line) {
  constexpr uintmax_t kGranularity = 0x10000;
  const uintmax_t start = (line.start + kGranularity - 1) & ~(kGranularity - 1);
  if (start >= line.end) return "no boundary inside it";
  void *want = reinterpret_cast<void *>(static_cast<uintptr_t>(start));
  void *got = VirtualAlloc(want, static_cast<SIZE_T>(line.end - start),
                           MEM_RESERVE, PAGE_NOACCESS);
  if (got != nullptr) VirtualFree(got, 0, MEM_RELEASE);
  if (got == want) return "";
  return "cannot reserve " + std::to_string(line.start) + " to " +
         std::to_string(line.end) + ": error " + std::to_string(GetLastError());
}

// Wine's ntdll exports its version; Windows' does not.
bool runsUnderWine() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr &&
         GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

TEST(WindowsAddressSpaceBounds, EveryListedRegionCanBeReservedWhole) {
  if (sizeof(void *) == 8 && runsUnderWine()) {
    GTEST_SKIP() << "64-bit Wine answers MEM_FREE for areas of its own";
  }
  // The test's own heap may grow into a listed region between the report
  // and the reservations: a few tries for one in which it did not.
  std::vector<std::string> refused;
  for (int attempt = 0; attempt < 5; ++attempt) {
    const Report report = reportOwnSpace();
    ASSERT_TRUE(report.whole) << report.fault;
    const std::vector<ReportLine> lines = regionLines(report.printed);
    ASSERT_FALSE(lines.empty()) << report.printed;
    refused.clear();
    for (const ReportLine &line : lines) {
      std::string why = reserveWhole(line);
      if (!why.empty()) refused.push_back(std::move(why));
    }
    if (refused.empty()) break;
  }
  EXPECT_TRUE(refused.empty()) << refused.front();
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
}

}  // namespace
