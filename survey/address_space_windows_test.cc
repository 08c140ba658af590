// address_space_windows_test.cc: the report of this very process, around
// holes the test leaves between reservations of its own.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "survey/survey.h"
#include "tests/report_lines.h"
#include "tests/stdout_capture.h"

namespace {

constexpr uintptr_t kMiB = 0x100000;
constexpr uintptr_t kPage = 0x1000;
constexpr uintptr_t kFlank = 16 * kMiB;

struct Range {
  uintptr_t offset;
  uintptr_t size;
};

// Reservations start on the 64 KiB allocation granularity but end on any
// page, so the second flank is a page short of it: the hole after it is
// then 16 MiB and one page.
const Range kFlanks[] = {{0, kFlank},
                         {2 * kFlank, kFlank - kPage},
                         {4 * kFlank, kFlank},
                         {5 * kFlank + 40 * kMiB, kFlank}};
const Range kHoles[] = {{kFlank, 16 * kMiB},
                        {3 * kFlank - kPage, 16 * kMiB + kPage},
                        {5 * kFlank, 40 * kMiB}};
constexpr uintptr_t kTotal = 6 * kFlank + 40 * kMiB;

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
        cursor + info.RegionSize - start >= kTotal) {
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

  int found = 0;
  for (const ReportLine &line : regionLines(report)) {
    SCOPED_TRACE(line.size);
    ASSERT_FALSE(line.size.empty()) << report;
    const uintmax_t holeA = base + kHoles[0].offset;
    EXPECT_FALSE(line.start <= holeA && holeA < line.end) << "16 MiB listed";
    for (const Range &part : kFlanks) {
      EXPECT_FALSE(line.start < base + part.offset + part.size &&
                   base + part.offset < line.end)
          << "a line reaches into a reserved part";
    }
    if (line.start == base + kHoles[1].offset) {
      EXPECT_EQ(line.size, "16.004");
      EXPECT_EQ(line.end, line.start + 16 * kMiB + kPage);
      ++found;
    }
    if (line.start == base + kHoles[2].offset) {
      EXPECT_EQ(line.size, "40.000");
      EXPECT_EQ(line.end, line.start + 40 * kMiB);
      ++found;
    }
  }
  EXPECT_EQ(found, 2) << std::hex << "holes from 0x" << base << "\n" << report;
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
