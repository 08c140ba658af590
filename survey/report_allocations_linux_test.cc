// report_allocations_linux_test.cc: a whole report takes nothing from the
// heap, counted by the test binary's heap hook, which sees every allocation
// in the process, the C library's own printf included.
#include <cstddef>
#include <string>

#include "gtest/gtest.h"
#include "survey/address_space.h"
#include "tests/heap_hook.h"
#include "tests/report_lines.h"
#include "tests/stdout_capture.h"

namespace {

TEST(ReportAllocations, AWholeReportAllocatesNothing) {
  StdoutCapture capture;
  std::printf("standard output already in use\n");
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    heapHook().allocations = 0;
    heapHook().counting = true;
    SurveyNotes notes;
    const bool whole = addressSpaceCheck(&notes);
    heapHook().counting = false;
    EXPECT_TRUE(whole) << notes.message;
    EXPECT_EQ(heapHook().allocations, 0);
  }
  const std::string report = capture.finish();
  const std::string inUse = "standard output already in use\n";
  EXPECT_EQ(report.compare(0, inUse.size(), inUse), 0);
  EXPECT_TRUE(isOneReport(report.substr(inUse.size())));

  // The counter itself counts. The block escapes through a volatile
  // pointer, so that no compiler can remove the pair of calls.
  heapHook().allocations = 0;
  heapHook().counting = true;
  void *volatile block = std::malloc(16);
  heapHook().counting = false;
  std::free(block);
  EXPECT_EQ(heapHook().allocations, 1);
}

}  // namespace
