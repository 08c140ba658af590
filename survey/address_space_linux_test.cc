// address_space_linux_test.cc: the report of this very process, around holes
// the test makes in a reservation of its own, also while another thread
// changes its mappings; and the report where its sources fail.
#include "survey/address_space_linux.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "survey/address_space.h"
#include "survey/address_space_test_util.h"
#include "survey/churn_test_util.h"
#include "survey/maps_test_util.h"
#include "tests/report_lines.h"

namespace {

// The first byte past the user address space of this kind of process on
// x86: the 47-bit window less a page, and IA32_PAGE_OFFSET for a 32-bit
// process on a 64-bit kernel.
const uintptr_t kTop = sizeof(void *) == 8
                           ? static_cast<uintptr_t>(0x7ffffffff000ULL)
                           : static_cast<uintptr_t>(0xffffe000UL);

// The end of the highest mapping that starts below the top, as this
// process's maps list it now.
uintptr_t endOfHighestMapping() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  uintmax_t highest = 0;
  while (std::getline(maps, line)) {
    uintmax_t start = 0;
    uintmax_t end = 0;
    if (std::sscanf(line.c_str(), "%" SCNxMAX "-%" SCNxMAX, &start, &end) ==
            2 &&
        start < kTop && end > highest) {
      highest = end;
    }
  }
  return static_cast<uintptr_t>(highest);
}

// No line reaches past the top, and the free space above the highest
// mapping, where it is listed, ends exactly there.
void expectReachesTheTop(const std::string &printed, uintptr_t highestEnd) {
  const std::vector<ReportLine> lines = regionLines(printed);
  for (const ReportLine &line : lines) EXPECT_LE(line.end, kTop);
  if (highestEnd < kTop && kTop - highestEnd > holes::kFlank) {
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().start, highestEnd) << printed;
    EXPECT_EQ(lines.back().end, kTop) << printed;
  }
}

// The hole layout, reserved for as long as it lives.
class HoleLayout {
 public:
  HoleLayout() {
    void *reserved = mmap(nullptr, holes::kLayoutSize, PROT_NONE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED) {
      ADD_FAILURE() << "cannot reserve the layout: " << std::strerror(errno);
      return;
    }
    base_ = reinterpret_cast<uintptr_t>(reserved);
    for (const holes::Range &hole : holes::kHoles) {
      if (munmap(at(hole.offset), hole.size) != 0) {
        ADD_FAILURE() << "cannot make a hole: " << std::strerror(errno);
      }
    }
  }
  ~HoleLayout() {
    if (base_ != 0) munmap(at(0), holes::kLayoutSize);
  }
  HoleLayout(const HoleLayout &) = delete;
  HoleLayout &operator=(const HoleLayout &) = delete;

  uintptr_t base() const { return base_; }
  void *at(uintptr_t offset) const {
    return reinterpret_cast<void *>(base_ + offset);
  }

 private:
  uintptr_t base_ = 0;
};

TEST(LinuxAddressSpace, ListsHolesLargerThanSixteenMebibytesExactly) {
  const HoleLayout layout;
  ASSERT_NE(layout.base(), 0u);
  const uintptr_t highestEnd = endOfHighestMapping();
  const Report report = reportOwnSpace();
  EXPECT_TRUE(report.whole) << report.fault;
  holes::expectHolesListed(report.printed, layout.base());
  expectReachesTheTop(report.printed, highestEnd);
}

// The kernel writes the maps text a page at a time and picks up after the
// end of the last line it wrote, so a mapping that grows or moves between
// two reads shows as a line that overlaps the one before.
TEST(LinuxAddressSpace, StaysWholeWhileAnotherThreadChangesItsMappings) {
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  uintptr_t churnBase = 0;
  const auto pageAt = [&](uint32_t index) {
    return reinterpret_cast<void *>(churnBase + index * page);
  };
  // Splits and merges mappings with mprotect, or unmaps a few pages and
  // maps them again, all inside a flank.
  Churn churn(holes::kChurnPages, 3, [&](const ChurnStep &change) {
    void *const first = pageAt(change.first);
    const size_t size = change.count * page;
    switch (change.kind) {
      case 0:
        mprotect(first, size, PROT_READ);
        break;
      case 1:
        mprotect(first, size, PROT_NONE);
        break;
      default:
        munmap(first, size);
        mmap(first, size, PROT_NONE,
             MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0);
    }
  });
  const HoleLayout layout;
  ASSERT_NE(layout.base(), 0u);
  churnBase = layout.base() + holes::kChurnOffset;
  // Every other page readable: many lines, so many reads per report.
  for (uint32_t i = 0; i < holes::kChurnPages; i += 2) {
    ASSERT_EQ(mprotect(pageAt(i), page, PROT_READ), 0);
  }
  const uintptr_t highestEnd = endOfHighestMapping();
  churn.start();
  const int reports = forAWhile(300, 30, [&] {
    const Report report = reportOwnSpace();
    ASSERT_TRUE(report.whole) << report.fault << "\n" << report.printed;
    holes::expectHolesListed(report.printed, layout.base());
    expectReachesTheTop(report.printed, highestEnd);
  });
  EXPECT_GT(reports, 20);
  EXPECT_GT(churn.steps(), 0u);
}

TEST(LinuxSurveyFaults, TellsWhyTheReportStopsShort) {
  const std::string text =
      "20000000-20001000 r--p 0 0:0 0 /a/name\n"
      "30000000-30001000 r--p 0 0:0 0 /b/name\n"
      "40000000-40001000 r--p 0 0:0 0 /c/name\n";
  const size_t line = 39;  // every line is as long
  const std::string ioError = std::strerror(EIO);
  struct Case {
    const char *name;
    size_t failAt;
    std::string lines;
    uintptr_t stoppedAt;
  };
  const std::vector<Case> cases = {
      {"at the first read", 0, "", 0x10000},
      // The gap below a mapping is known only once its line is read whole.
      {"inside a line's name", 33, "", 0x10000},
      {"after some lines", 2 * line,
       "  511.938Mb available from 0x00010000 to 0x20000000\n"
       "  255.996Mb available from 0x20001000 to 0x30000000\n",
       0x30001000},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MemoryMaps maps{text.data(), text.size(), 0};
    maps.failAt = c.failAt;
    const Report report = takeReport([&](SurveyFault *fault) {
      return reportFromMaps(memoryMapsSource(&maps), "maps", 0x10000, kTop,
                            fault);
    });
    EXPECT_FALSE(report.whole);
    EXPECT_EQ(report.printed, reportOf(c.lines));
    EXPECT_EQ(report.fault,
              stopsShortAt(c.stoppedAt, "cannot read maps: " + ioError));
  }
}

TEST(LinuxSurveyFaults, TellsWhyTheMapsCannotBeRead) {
  struct Case {
    std::string path;
    std::string fault;
  };
  const std::string folder = testing::TempDir();
  const std::vector<Case> cases = {
      {"/no/such/maps",
       "cannot open /no/such/maps: " + std::string(std::strerror(ENOENT))},
      {folder, "cannot read " + folder + ": " + std::strerror(EISDIR)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    const Report report = takeReport([&](SurveyFault *fault) {
      return reportFromMapsFile(c.path.c_str(), 0x10000, kTop, fault);
    });
    EXPECT_FALSE(report.whole);
    EXPECT_EQ(report.printed, reportOf(""));
    EXPECT_EQ(report.fault, stopsShortAt(0x10000, c.fault));
  }
}

TEST(LinuxSurveyFaults, APageSizeThatIsNoPowerOfTwoEndsTheReport) {
  for (const long pageSize : {-1L, 0L, 3000L}) {
    SCOPED_TRACE(pageSize);
    const Report report = takeReport([&](SurveyFault *fault) {
      return reportProcessSpace(pageSize, fault);
    });
    EXPECT_FALSE(report.whole);
    EXPECT_EQ(report.printed, reportOf(""));
    EXPECT_EQ(report.fault, stopsShortAt(0,
                                         "cannot tell the page size: "
                                         "sysconf(_SC_PAGESIZE) answered " +
                                             std::to_string(pageSize)));
  }
}

TEST(LinuxSurveyBounds, TheLowestAddressIsTheMinimumRoundedUpToAPage) {
  struct Case {
    const char *text;  // null: no such file
    uintptr_t lowest;
  };
  const std::vector<Case> cases = {
      {"0\n", 0x1000},      {"4096\n", 0x1000}, {"4097\n", 0x2000},
      {"65536\n", 0x10000}, {"65536", 0x10000}, {"garbage\n", 0x1000},
      {"", 0x1000},         {nullptr, 0x1000},  {"12288 junk", 0x3000},
  };
  const std::string path = testing::TempDir() + "tarquellon_mmap_min_addr";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text == nullptr ? "missing file" : c.text);
    std::remove(path.c_str());
    if (c.text != nullptr) std::ofstream(path) << c.text;
    EXPECT_EQ(lowestMappableAddress(path.c_str(), 0x1000), c.lowest);
  }
  std::remove(path.c_str());
}

}  // namespace
