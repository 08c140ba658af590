// windows_limits_test.cc: the commit left and the large-address-aware flag,
// from answers given as Windows would give them.
#include "survey/windows_limits.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "survey/report_words.h"

namespace {

// Unsigned 64-bit, so that a product such as 8192 * kMiB (8589934592) does not wrap at 32 bits in
// a 32-bit build.
constexpr uint64_t kMiB = 1024 * 1024;

// Keeps the order of the slots but drops empty ones, so a gap between two lines would not show in
// the result; the first test checks the slots after the expected lines itself.
std::vector<std::string> linesOf(const SurveyNotes &notes) {
  std::vector<std::string> lines;
  for (const char *line : notes.nearerLimits) {
    if (line[0] != '\0') lines.emplace_back(line);
  }
  return lines;
}

// A system with 8 GiB of commit, no job, a 64-bit process.
WindowsLimitAnswers systemLeaving(uint64_t left) {
  // Zeroed first: both job limits read as not set and both flags as false, so a test sets only the
  // fields its case is about.
  WindowsLimitAnswers answers{};
  answers.memoryStatus = true;
  answers.totalPageFile = 8192 * kMiB;
  answers.availPageFile = left;
  return answers;
}

TEST(WindowsLimits, TellsTheCommitLeftWhereItIsLessThanTheLargestRegion) {
  const uintptr_t largest = 1024 * kMiB;
  struct Case {
    const char *name;
    WindowsLimitAnswers answers;
    std::vector<std::string> lines;
  };
  WindowsLimitAnswers processJob = systemLeaving(200 * kMiB);
  processJob.processMemoryLimit = 256 * kMiB;
  WindowsLimitAnswers wholeJob = systemLeaving(300 * kMiB);
  wholeJob.jobMemoryLimit = 512 * kMiB;
  // Copied once processJob has its 256 MiB limit and 200 MiB left. The job's 128 MiB is below
  // both, so it binds, and what is left is cut from 200 to 128.
  WindowsLimitAnswers bothJob = processJob;
  bothJob.jobMemoryLimit = 128 * kMiB;
  WindowsLimitAnswers bothAlike = systemLeaving(100 * kMiB);
  // The job's limit is taken first, then replaced, since the process's passes the <= comparison at
  // 256 against 256.
  bothAlike.processMemoryLimit = bothAlike.jobMemoryLimit = 256 * kMiB;
  WindowsLimitAnswers jobAboveSystem = systemLeaving(100 * kMiB);
  jobAboveSystem.processMemoryLimit = 16384 * kMiB;
  WindowsLimitAnswers jobAsTotal = systemLeaving(100 * kMiB);
  // Total and job limit are both 512 MiB, so this case fails if the comparison with the total
  // becomes a plain <.
  jobAsTotal.totalPageFile = 512 * kMiB;
  jobAsTotal.jobMemoryLimit = 512 * kMiB;
  // A system that leaves the job's limit out of what is left.
  WindowsLimitAnswers jobLeftOut = systemLeaving(4096 * kMiB);
  // The 4096 MiB said to be left exceeds the 64 MiB that binds, so the line must tell 64.
  jobLeftOut.processMemoryLimit = 64 * kMiB;
  // memoryStatus stays false, so the error number is told and the zero sizes are never weighed.
  WindowsLimitAnswers failed{};
  failed.memoryStatusError = 87;
  // The comparison is made in bytes, the text in three decimals: one byte under 1024 MiB still
  // gets a line, though both figures print as 1024.000Mb.
  const std::vector<Case> cases = {
      {"the system's commit leaves less",
       systemLeaving(100 * kMiB),
       {"The commit limit (system commit limit, 8192.000Mb) leaves 100.000Mb "
        "to map, less than the largest free region (1024.000Mb)"}},
      {"one byte less",
       systemLeaving(largest - 1),
       {"The commit limit (system commit limit, 8192.000Mb) leaves 1024.000Mb "
        "to map, less than the largest free region (1024.000Mb)"}},
      {"exactly the largest region", systemLeaving(largest), {}},
      {"more", systemLeaving(6000 * kMiB), {}},
      {"nothing left",
       systemLeaving(0),
       {"The commit limit (system commit limit, 8192.000Mb) leaves 0.000Mb to "
        "map, less than the largest free region (1024.000Mb)"}},
      {"a job's limit on the process",
       processJob,
       {"The commit limit (JOB_OBJECT_LIMIT_PROCESS_MEMORY, 256.000Mb) leaves "
        "200.000Mb to map, less than the largest free region (1024.000Mb)"}},
      {"a job's limit on the job",
       wholeJob,
       {"The commit limit (JOB_OBJECT_LIMIT_JOB_MEMORY, 512.000Mb) leaves "
        "300.000Mb to map, less than the largest free region (1024.000Mb)"}},
      {"both: the smaller binds",
       bothJob,
       {"The commit limit (JOB_OBJECT_LIMIT_JOB_MEMORY, 128.000Mb) leaves "
        "128.000Mb to map, less than the largest free region (1024.000Mb)"}},
      {"both alike: the process's is named",
       bothAlike,
       {"The commit limit (JOB_OBJECT_LIMIT_PROCESS_MEMORY, 256.000Mb) leaves "
        "100.000Mb to map, less than the largest free region (1024.000Mb)"}},
      {"a job's limit above the system's",
       jobAboveSystem,
       {"The commit limit (system commit limit, 8192.000Mb) leaves 100.000Mb "
        "to map, less than the largest free region (1024.000Mb)"}},
      {"a job's limit that is the total",
       jobAsTotal,
       {"The commit limit (JOB_OBJECT_LIMIT_JOB_MEMORY, 512.000Mb) leaves "
        "100.000Mb to map, less than the largest free region (1024.000Mb)"}},
      {"a job's limit left out of what is left",
       jobLeftOut,
       {"The commit limit (JOB_OBJECT_LIMIT_PROCESS_MEMORY, 64.000Mb) leaves "
        "64.000Mb to map, less than the largest free region (1024.000Mb)"}},
      {"no answer",
       failed,
       {"The commit limit (GlobalMemoryStatusEx) is left unweighed: "
        "GlobalMemoryStatusEx failed (error 87)"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SurveyNotes notes{};
    // No slot starts empty or terminated, so one reads as empty afterwards only if the call
    // cleared it.
    std::memset(notes.nearerLimits, 'x', sizeof notes.nearerLimits);
    describeWindowsLimits(c.answers, largest, false, &notes);
    EXPECT_EQ(linesOf(notes), c.lines);
    // Starts just past the expected lines: lines fill the slots from the front, and the rest must
    // be empty.
    for (size_t i = c.lines.size(); i < kMostNearerLimits; ++i) {
      EXPECT_STREQ(notes.nearerLimits[i], "") << i;
    }
  }
  SurveyNotes none{};
  // With no free region, 0 bytes left is not less than 0, so even an exhausted commit gets no
  // line.
  describeWindowsLimits(systemLeaving(0), 0, false, &none);
  EXPECT_EQ(linesOf(none), std::vector<std::string>{}) << "no region listed";
}

TEST(WindowsLimits, TellsTheFlagToA32BitProcessOn64BitWindowsWithoutIt) {
  struct Case {
    const char *name;
    bool wow64;
    bool largeAddressAware;
    bool firstReport;
    bool alerted;
  };
  // Only the first row meets all three conditions; each later row breaks exactly one of them.
  const std::vector<Case> cases = {
      {"without the flag, on 64-bit Windows", true, false, true, true},
      {"after the first report", true, false, false, false},
      {"with the flag", true, true, true, false},
      {"32-bit Windows, or a 64-bit process", false, false, true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // 100 MiB left against a 1024 MiB region gives a commit line in every case, so the flag's line
    // is also checked for coming second.
    WindowsLimitAnswers answers = systemLeaving(100 * kMiB);
    answers.wow64 = c.wow64;
    answers.largeAddressAware = c.largeAddressAware;
    SurveyNotes notes{};
    describeWindowsLimits(answers, 1024 * kMiB, c.firstReport, &notes);
    const std::vector<std::string> lines = linesOf(notes);
    // Stops the test on a wrong count, because the lines are indexed below.
    ASSERT_EQ(lines.size(), c.alerted ? 2u : 1u);
    // rfind from position 0 can match only at the start, which makes this a prefix check.
    EXPECT_EQ(lines[0].rfind("The commit limit ", 0), 0u) << lines[0];
    if (c.alerted) {
      EXPECT_EQ(lines[1], kLargeAddressAwareWords);
    }
  }
}

}  // namespace
