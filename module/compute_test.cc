// compute_test.cc: one firing of the module against the stand-in host.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "module/module.h"
#include "standin/zq_standin.h"
#include "tests/module_fixture.h"
#include "tests/report_lines.h"
#include "tests/stdout_capture.h"

namespace {

// Each host call with how much of the report had been written by then.
struct Observed {
  StdoutCapture *capture;
  std::vector<std::pair<std::string, size_t>> calls;
};

// The alerts beside a report (on Windows a 64-bit process reports the
// commit left with every report) are not looked at here.
void observe(const char *call, void *context) {
  auto *observed = static_cast<Observed *>(context);
  if (std::string(call).rfind("zqModAlert(", 0) == 0) return;
  observed->calls.emplace_back(call, observed->capture->bytesSoFar());
}

using ComputeTest = ModuleTest;

TEST_F(ComputeTest, TakesTheDatumBeforeTheReportAndAsksTheFlagAfterIt) {
  for (const int flag : {0, 1, 2, -1}) {
    SCOPED_TRACE("allocation-error flag " + std::to_string(flag));
    const bool flagSet = flag != 0;
    startAfresh();
    zqStandInSetAllocError(flag);
    StdoutCapture capture;
    Observed observed{&capture, {}};
    zqStandInObserve(observe, &observed);
    const int status = moduleCompute();
    zqStandInObserve(nullptr, nullptr);
    const size_t reportSize = capture.bytesSoFar();
    const std::string report = capture.finish();

    EXPECT_EQ(status, flagSet ? moduleStatusAllocFailed : moduleStatusOk);
    EXPECT_TRUE(isOneReport(report)) << report;
    const std::vector<std::pair<std::string, size_t>> expected = {
        {"zqInputPortOpen(\"Dump\")", 0},
        {"zqInputDataGet(\"Dump\")", 0},
        {"zqDataAllocErrorGet", reportSize}};
    EXPECT_EQ(observed.calls, expected);
  }
}

TEST_F(ComputeTest, TheDatumNeverChangesTheReport) {
  // Same-sized data, so that holding them changes no mapping.
  const std::vector<std::string> data = {std::string(4096, '\0'),
                                         std::string(4096, 'A'), [] {
                                           std::string formats;
                                           while (formats.size() < 4096)
                                             formats += "%s%n%08lX\n";
                                           return formats.substr(0, 4096);
                                         }()};
  ASSERT_EQ(zqStandInSetDatum(data[0].data(), data[0].size()), 1);
  captureStdout(moduleCompute);  // settles buffers the first report may take
  const std::string first = captureStdout(moduleCompute);
  for (const std::string &datum : data) {
    SCOPED_TRACE(datum.substr(0, 8));
    ASSERT_EQ(zqStandInSetDatum(datum.data(), datum.size()), 1);
    EXPECT_EQ(captureStdout(moduleCompute), first);
  }
}

}  // namespace
