// report_allocations_linux_test.cc: a whole report takes nothing from the
// heap. This binary's malloc, calloc and realloc stand in for the C
// library's (glibc lets a program interpose them) and count the calls made
// while a test asks them to, by any code in the process, the C library's
// own printf included.
#include <cstddef>
#include <string>

#include "gtest/gtest.h"
#include "survey/address_space.h"
#include "tests/report_lines.h"
#include "tests/stdout_capture.h"

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);
}

namespace {
bool counting = false;
int allocations = 0;

void countAllocation() {
  if (counting) ++allocations;
}
}  // namespace

extern "C" void *malloc(size_t size) {
  countAllocation();
  return __libc_malloc(size);
}

extern "C" void *calloc(size_t count, size_t size) {
  countAllocation();
  return __libc_calloc(count, size);
}

extern "C" void *realloc(void *block, size_t size) {
  countAllocation();
  return __libc_realloc(block, size);
}

namespace {

TEST(ReportAllocations, AWholeReportAllocatesNothing) {
  StdoutCapture capture;
  std::printf("standard output already in use\n");
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    allocations = 0;
    counting = true;
    SurveyNotes notes;
    const bool whole = addressSpaceCheck(&notes);
    counting = false;
    EXPECT_TRUE(whole) << notes.message;
    EXPECT_EQ(allocations, 0);
  }
  const std::string report = capture.finish();
  const std::string inUse = "standard output already in use\n";
  EXPECT_EQ(report.compare(0, inUse.size(), inUse), 0);
  EXPECT_TRUE(isOneReport(report.substr(inUse.size())));

  // The counter itself counts. The block escapes through a volatile
  // pointer, so that no compiler can remove the pair of calls.
  counting = true;
  void *volatile block = std::malloc(16);
  counting = false;
  std::free(block);
  EXPECT_EQ(allocations, 1);
}

}  // namespace
