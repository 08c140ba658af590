// address_space_linux_test.cc: the report of this very process, around holes
// the test makes in a reservation of its own.
#include <sys/mman.h>

#include <cstdint>
#include <string>

#include "gtest/gtest.h"
#include "survey/survey.h"
#include "tests/report_lines.h"
#include "tests/stdout_capture.h"

namespace {

constexpr uintptr_t kMiB = 0x100000;
constexpr uintptr_t kPage = 0x1000;

struct Hole {
  uintptr_t offset;
  uintptr_t size;
};

TEST(LinuxAddressSpace, ListsHolesLargerThanSixteenMebibytesExactly) {
  // [flank][16 MiB][flank][16 MiB + 4 KiB][flank][40 MiB][flank]
  const uintptr_t flank = 16 * kMiB;
  const Hole holes[] = {{flank, 16 * kMiB},
                        {2 * flank + 16 * kMiB, 16 * kMiB + kPage},
                        {3 * flank + 32 * kMiB + kPage, 40 * kMiB}};
  const uintptr_t total = 4 * flank + 72 * kMiB + kPage;
  void *reserved = mmap(nullptr, total, PROT_NONE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(reserved, MAP_FAILED);
  const auto base = reinterpret_cast<uintptr_t>(reserved);
  for (const Hole &hole : holes) {
    ASSERT_EQ(munmap(reinterpret_cast<void *>(base + hole.offset), hole.size),
              0);
  }

  const std::string report = captureStdout(addressSpaceCheck);

  for (const Hole &hole : holes) {
    munmap(reinterpret_cast<void *>(base + hole.offset), hole.size);
  }
  munmap(reserved, total);

  ASSERT_EQ(report.rfind("Checking for free address space...\n", 0), 0u);
  ASSERT_GE(report.size(), 27u);
  EXPECT_EQ(report.substr(report.size() - 27), "End of address space check\n");
  // The flanks are the reservation less the holes.
  const Hole flanks[] = {{0, flank},
                         {flank + 16 * kMiB, flank},
                         {2 * flank + 32 * kMiB + kPage, flank},
                         {3 * flank + 72 * kMiB + kPage, flank}};
  int found = 0;
  for (const ReportLine &line : regionLines(report)) {
    SCOPED_TRACE(line.size);
    ASSERT_FALSE(line.size.empty()) << report;
    EXPECT_LT(line.start, line.end);
    const uintmax_t holeA = base + holes[0].offset;
    EXPECT_FALSE(line.start <= holeA && holeA < line.end) << "16 MiB listed";
    for (const Hole &part : flanks) {
      EXPECT_FALSE(line.start < base + part.offset + part.size &&
                   base + part.offset < line.end)
          << "a line reaches into a reserved part";
    }
    if (line.start == base + holes[1].offset) {
      EXPECT_EQ(line.size, "16.004");
      EXPECT_EQ(line.end, line.start + 16 * kMiB + kPage);
      ++found;
    }
    if (line.start == base + holes[2].offset) {
      EXPECT_EQ(line.size, "40.000");
      EXPECT_EQ(line.end, line.start + 40 * kMiB);
      ++found;
    }
  }
  EXPECT_EQ(found, 2) << report;
}

}  // namespace
