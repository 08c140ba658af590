// address_space_test_util_linux.cc: the hole layout and the churn made with
// mmap, munmap and mprotect, and the report's bounds as the maps show them.
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "survey/address_space_test_util.h"
#include "survey/user_space_top_linux.h"
#include "tests/report_lines.h"

namespace {

uintptr_t pageSize() { return static_cast<uintptr_t>(sysconf(_SC_PAGESIZE)); }

// The first byte past this process's user space, as the report asks it.
uintptr_t top() {
  static const uintptr_t asked = userSpaceTop(pageSize()).top;
  return asked;
}

}  // namespace

HoleLayout::HoleLayout() {
  void *reserved = mmap(nullptr, holes::kLayoutSize, PROT_NONE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (reserved == MAP_FAILED) {
    ADD_FAILURE() << "cannot reserve the layout: " << std::strerror(errno);
    return;
  }
  base_ = reinterpret_cast<uintptr_t>(reserved);
  reservations_.push_back(reserved);
  for (const holes::Range &hole : holes::kHoles) {
    if (munmap(reinterpret_cast<void *>(base_ + hole.offset), hole.size) != 0) {
      ADD_FAILURE() << "cannot make a hole: " << std::strerror(errno);
    }
  }
}

HoleLayout::~HoleLayout() {
  if (base_ != 0) munmap(reinterpret_cast<void *>(base_), holes::kLayoutSize);
}

// The end of the highest mapping that starts below the top, as this
// process's maps list it now.
BoundsNoted noteBounds() {
  std::ifstream maps("/proc/self/maps");
  uintmax_t highest = 0;
  for (std::string line; std::getline(maps, line);) {
    uintmax_t start = 0;
    uintmax_t end = 0;
    if (std::sscanf(line.c_str(), "%" SCNxMAX "-%" SCNxMAX, &start, &end) ==
            2 &&
        start < top() && end > highest) {
      highest = end;
    }
  }
  return BoundsNoted{static_cast<uintptr_t>(highest)};
}

// No line reaches past the top, and the free space above the highest
// mapping, where it is listed, ends exactly there.
void expectWithinBounds(const std::string &printed, const BoundsNoted &bounds) {
  const std::vector<ReportLine> lines = regionLines(printed);
  for (const ReportLine &line : lines) EXPECT_LE(line.end, top());
  const uintptr_t highestEnd = bounds.highestMappingEnd;
  if (highestEnd < top() && top() - highestEnd > holes::kFlank) {
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().start, highestEnd) << printed;
    EXPECT_EQ(lines.back().end, top()) << printed;
  }
}

// A kernel before 4.17, or qemu-user, takes the flag as a hint, which it
// grants where it can: the mapping must lie where it was asked for.
std::string takeWhole(const ReportLine &line) {
  const auto start = static_cast<uintptr_t>(line.start);
  const auto size = static_cast<uintptr_t>(line.end - line.start);
  void *mapped = mmap(
      reinterpret_cast<void *>(start), size, PROT_NONE,
      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
  char where[64];
  std::snprintf(where, sizeof where, "0x%jx to 0x%jx", line.start, line.end);
  if (mapped == MAP_FAILED) {
    return std::string("cannot map ") + where + ": " + std::strerror(errno);
  }
  munmap(mapped, size);
  if (mapped == reinterpret_cast<void *>(start)) return "";
  return std::string("mapped elsewhere than ") + where;
}

// qemu-user's guest maps leave out the emulator's own mappings, so a region
// it lists as free may hold them.
const char *takeWholeSkipReason() {
  return std::getenv("TARQUELLON_QEMU_USER") != nullptr
             ? "qemu-user's own mappings lie in them"
             : nullptr;
}

namespace churn {

const uint32_t kKinds = 3;
const int kReports = 300;

// Every other page readable: many lines, so many reads per report.
void prepare(uintptr_t first) {
  for (uint32_t i = 0; i < holes::kChurnPages; i += 2) {
    ASSERT_EQ(mprotect(reinterpret_cast<void *>(first + i * pageSize()),
                       pageSize(), PROT_READ),
              0);
  }
}

// Splits and merges mappings with mprotect, or unmaps a few pages and maps
// them again. The kernel writes the maps text a page at a time and picks up
// after the end of the last line it wrote, so a mapping that grows or moves
// between two reads shows as a line that overlaps the one before.
void change(uintptr_t first, const ChurnStep &step) {
  void *const pages = reinterpret_cast<void *>(first + step.first * pageSize());
  const size_t size = step.count * pageSize();
  switch (step.kind) {
    case 0:
      mprotect(pages, size, PROT_READ);
      break;
    case 1:
      mprotect(pages, size, PROT_NONE);
      break;
    default:
      munmap(pages, size);
      mmap(pages, size, PROT_NONE,
           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0);
  }
}

// qemu-user makes the guest's maps text from the host's maps and its own
// page flags without a lock, and leaves out a mapping that another thread
// is changing at that moment. cmake/qemu-run says when a test runs there.
const char *skipReason() {
  return std::getenv("TARQUELLON_QEMU_USER") != nullptr
             ? "qemu-user's maps leave out a mapping that is changing"
             : nullptr;
}

}  // namespace churn
