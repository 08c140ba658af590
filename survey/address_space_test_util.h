// address_space_test_util.h: the holes that the address-space tests leave
// between reservations of their own, what the report must say of them, and
// the pieces each system makes in its own way
// (address_space_test_util_{linux,windows}.cc).
#ifndef TARQUELLON_SURVEY_ADDRESS_SPACE_TEST_UTIL_H_
#define TARQUELLON_SURVEY_ADDRESS_SPACE_TEST_UTIL_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "survey/churn_test_util.h"
#include "tests/report_lines.h"
#include "tests/report_taker.h"

namespace holes {

constexpr uintptr_t kFlank = 16 * kMiB;

struct Range {
  uintptr_t offset;
  uintptr_t size;
};

// [flank][16 MiB][flank less a page][16 MiB + 4 KiB][flank][40 MiB][2 flanks]
// Every flank starts on a 64 KiB boundary, where Windows reservations must;
// the second ends a page short of one, so the hole after it is 16 MiB and
// one page. The last is larger than a listed region, so that a reservation
// taken for free space shows.
constexpr Range kFlanks[] = {{0, kFlank},
                             {2 * kFlank, kFlank - kPage},
                             {4 * kFlank, kFlank},
                             {5 * kFlank + 40 * kMiB, 2 * kFlank}};
constexpr Range kHoles[] = {{kFlank, 16 * kMiB},
                            {3 * kFlank - kPage, 16 * kMiB + kPage},
                            {5 * kFlank, 40 * kMiB}};
constexpr uintptr_t kLayoutSize = 7 * kFlank + 40 * kMiB;
// Where a test may change its own mappings: pages in the middle of the
// third flank, away from its holes.
constexpr uintptr_t kChurnOffset = 4 * kFlank + 4 * kMiB;
constexpr uint32_t kChurnPages = 512;

// Checks a report of a process that holds the layout at base: the 16 MiB
// hole is not listed, the other two are, with their exact addresses and
// sizes, and no line reaches into a flank.
inline void expectHolesListed(const std::string &report, uintptr_t base) {
  ASSERT_TRUE(isOneReport(report)) << report;
  int found = 0;
  for (const ReportLine &line : regionLines(report)) {
    SCOPED_TRACE(line.size);
    ASSERT_FALSE(line.size.empty()) << report;
    EXPECT_LT(line.start, line.end);
    const uintmax_t sixteen = base + kHoles[0].offset;
    EXPECT_FALSE(line.start <= sixteen && sixteen < line.end)
        << "16 MiB listed";
    for (const Range &flank : kFlanks) {
      EXPECT_FALSE(line.start < base + flank.offset + flank.size &&
                   base + flank.offset < line.end)
          << "a line reaches into a reserved part";
    }
    for (const Range &hole : {kHoles[1], kHoles[2]}) {
      if (line.start != base + hole.offset) continue;
      EXPECT_EQ(line.size, hole.size == 40 * kMiB ? "40.000" : "16.004");
      EXPECT_EQ(line.end, line.start + hole.size);
      ++found;
    }
  }
  EXPECT_EQ(found, 2) << std::hex << "holes from 0x" << base << "\n" << report;
}

}  // namespace holes

// The hole layout, reserved for as long as it lives.
class HoleLayout {
 public:
  HoleLayout();
  ~HoleLayout();
  HoleLayout(const HoleLayout &) = delete;
  HoleLayout &operator=(const HoleLayout &) = delete;

  uintptr_t base() const { return base_; }

 private:
  uintptr_t base_ = 0;
  std::vector<void *> reservations_;
};

// What a report must show of this system's bounds, noted before a test
// changes anything, and the check of it.
struct BoundsNoted {
  uintptr_t highestMappingEnd;  // Linux: where the free space at the top starts
};
BoundsNoted noteBounds();
void expectWithinBounds(const std::string &printed, const BoundsNoted &bounds);

// Takes the region of line whole, as an allocation would, and gives it
// back: "" where that worked, else why not. Linux maps it with
// MAP_FIXED_NOREPLACE; Windows reserves it from its first 64 KiB boundary,
// where a reservation must start.
std::string takeWhole(const ReportLine &line);
// Why this system's listed regions cannot all be taken, or null where they
// can.
const char *takeWholeSkipReason();

// How a test changes the pages of the churn flank, which start at first,
// while it takes reports.
namespace churn {
extern const uint32_t kKinds;   // kinds of change that step picks among
extern const int kReports;      // the most reports a test takes meanwhile
void prepare(uintptr_t first);  // before the changes start
void change(uintptr_t first, const ChurnStep &step);
// Why this system's answers cannot be held to the layout while its pages
// change, or null where they can.
const char *skipReason();
}  // namespace churn

#endif  // TARQUELLON_SURVEY_ADDRESS_SPACE_TEST_UTIL_H_
