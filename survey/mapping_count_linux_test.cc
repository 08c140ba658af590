// mapping_count_linux_test.cc: a first report in a process at
// vm.max_map_count (not under the sanitizers, which map as the process runs).
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gtest/gtest.h"
#include "survey/address_space.h"
#include "survey/address_space_linux.h"
#include "survey/nearer_limits_linux.h"
#include "survey/proc_files_linux.h"
#include "survey/user_space_top_linux.h"
#include "tests/report_lines.h"
#include "tests/stdout_capture.h"

namespace {

// A process at vm.max_map_count at its first report: the kernel refuses
// the probe's own page for want of a mapping, and the reason the report
// stops short names the count, with its figures, not the top alone.
TEST(LinuxSurveyLimits, AFirstReportAtTheMappingCountNamesIt) {
  // cmake/qemu-run says when a test runs there: an emulator at the host's
  // count of mappings cannot map its own bookkeeping.
  if (std::getenv("TARQUELLON_QEMU_USER") != nullptr) {
    GTEST_SKIP() << "the emulator's own count of mappings";
  }
  uintmax_t maxMappings = 0;
  if (!readDecimalFile("/proc/sys/vm/max_map_count", &maxMappings) ||
      maxMappings > 300000) {
    GTEST_SKIP() << "no vm.max_map_count to fill";
  }
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t pages = 2 * (static_cast<size_t>(maxMappings) + 64);
  void *reserved = mmap(nullptr, pages * page, PROT_NONE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(reserved, MAP_FAILED) << std::strerror(errno);
  auto *base = static_cast<char *>(reserved);
  SurveyNotes notes{};
  bool whole = true;
  int refused = 0;
  void *singles[8] = {};
  // Nothing in here takes the heap: at the limit, malloc could not map.
  const std::string printed = captureStdout([&] {
    // Every other page made readable: each splits the reservation once more.
    for (size_t i = 0; i < pages; i += 2) {
      if (mprotect(base + i * page, page, PROT_READ) != 0) {
        refused = errno;
        break;
      }
    }
    // A split that needs two mappings more fails with one left: the last
    // taken one page at a time, each unlike its neighbours.
    for (void *&single : singles) {
      single =
          mmap(nullptr, page, (&single - singles) % 2 ? PROT_READ : PROT_WRITE,
               MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (single == MAP_FAILED) break;
    }
    KnownTop first;  // as a first report, whatever an earlier one found
    whole = reportProcessSpace(static_cast<long>(page), &notes,
                               kProcessLimitFiles, &first);
    // Let go before the capture reads the report back: that takes the heap,
    // which may need a mapping of its own.
    munmap(reserved, pages * page);
    for (void *single : singles) {
      if (single == nullptr || single == MAP_FAILED) break;
      munmap(single, page);
    }
  });
  ASSERT_EQ(refused, ENOMEM) << "the count of mappings never bound";
  EXPECT_TRUE(isOneReport(printed)) << printed;
  EXPECT_FALSE(whole);
  const std::string message = notes.message;
  EXPECT_NE(message.find("cannot ask the kernel where the user space ends: "),
            std::string::npos)
      << message;
  EXPECT_NE(message.find(" mappings that vm.max_map_count allows are in use, "),
            std::string::npos)
      << message;
  EXPECT_NE(message.find("of the " + std::to_string(maxMappings) + " mappings"),
            std::string::npos)
      << message;
}

}  // namespace
