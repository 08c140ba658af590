// address_space_windows_test.cc: the report of this very process, around
// holes the test leaves between reservations of its own.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "survey/survey.h"
#include "tests/hole_layout.h"
#include "tests/report_lines.h"
#include "tests/stdout_capture.h"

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

TEST(WindowsAddressSpace, ListsHolesLargerThanSixteenMebibytesExactly) {
  uintptr_t base = 0;
  std::vector<void *> flanks;
  ASSERT_TRUE(reserveFlanks(&base, &flanks));
  const std::string report = captureStdout(addressSpaceCheck);
  releaseFlanks(flanks);

  holes::expectHolesListed(report, base);
  if (sizeof(void *) == 8) {
    EXPECT_GT(base, 0xffffffffu) << "the holes should lie above 4 GiB";
  }
}

TEST(WindowsAddressSpace, ListsOnlyAddressesWithinTheApplicationBounds) {
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  const auto lowest =
      reinterpret_cast<uintmax_t>(system.lpMinimumApplicationAddress);
  const auto highest =
      reinterpret_cast<uintmax_t>(system.lpMaximumApplicationAddress);
  const std::string report = captureStdout(addressSpaceCheck);
  const std::vector<ReportLine> lines = regionLines(report);
  ASSERT_FALSE(lines.empty()) << report;
  uintmax_t previousEnd = 0;
  for (const ReportLine &line : lines) {
    SCOPED_TRACE(line.size);
    ASSERT_FALSE(line.size.empty()) << report;
    EXPECT_GE(line.start, lowest);
    EXPECT_LE(line.end, highest + 1);
    EXPECT_GE(line.start, previousEnd) << "lines rise";
    previousEnd = line.end;
  }
}

}  // namespace
