// standin_main_linux_test.cc: the stand-in host's main loop, unscripted:
// where a call into the module runs out of memory, one line and status 1.
#include <errno.h>  // program_invocation_name

#include <cerrno>
#include <cstring>
#include <new>
#include <regex>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "host/zq.h"
#include "standin/standin_state.h"
#include "standin/zq_standin.h"

namespace {

// Runs whole zqMain sessions in which one registered function throws std::bad_alloc, and checks
// that the exception ends as status 1 and one line on standard error. The stubs reach the host
// through its setters, and its state outlives a session, so it is reset around each test and
// before each case.
int computeOk() { return 0; }
int computeThrows() { throw std::bad_alloc(); }
void metaTypeInitThrows() { throw std::bad_alloc(); }
int checkInThrows(int, int, int *) { throw std::bad_alloc(); }
int checkOutThrows() { throw std::bad_alloc(); }

class StandInMainTest : public testing::Test {
 protected:
  void SetUp() override { zqStandInReset(); }
  void TearDown() override { zqStandInReset(); }
};

TEST_F(StandInMainTest, AnswersOneWhereACallIntoTheModuleRunsOutOfMemory) {
  struct Case {
    const char *call;
    zqComputeFunc compute;
    zqMetaTypeInitHook metaTypeInit;
    zqPortCheckInHook checkIn;
    zqPortCheckOutHook checkOut;
  };
  // The hook cases still register computeOk: with no compute function, runSession also answers 1,
  // but with another message and before it calls a hook.
  const std::vector<Case> cases = {
      {"compute", computeThrows, nullptr, nullptr, nullptr},
      {"meta-type init", computeOk, metaTypeInitThrows, nullptr, nullptr},
      {"check-in", computeOk, nullptr, checkInThrows, nullptr},
      {"check-out", computeOk, nullptr, nullptr, checkOutThrows},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.call);
    zqStandInReset();
    const zqComputeFunc table[2] = {c.compute, nullptr};
    set_zq_FuncTable(table);
    set_zqModuleMetaTypeInit(c.metaTypeInit);
    set_zqPortCheckIn(c.checkIn);
    set_zqPortCheckOut(c.checkOut);
    // A throwing compute leaves the firing loop at once, so two firings still give one line; the
    // check-out case throws only after both.
    char fires[] = "--fires=2";
    char *argv[] = {fires, nullptr};
    char *envp[] = {nullptr};
    testing::internal::CaptureStderr();
    const int status = zqMain(1, argv, envp);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    // The whole text must match, so a second line fails the case.
    EXPECT_TRUE(std::regex_match(said, std::regex("[^:\n]+: out of memory\n")))
        << said;
  }
}

// The program's own name (glibc's argv[0], by its address) is skipped only
// where it comes alone; before other arguments it is an argument like any.
TEST_F(StandInMainTest, TakesTheProgramNameOnlyWhereItComesAlone) {
  const zqComputeFunc table[2] = {computeOk, nullptr};
  set_zq_FuncTable(table);
  char fires[] = "--fires=0";
  char *argv[] = {program_invocation_name, fires, nullptr};
  char *envp[] = {nullptr};
  testing::internal::CaptureStderr();
  const int status = zqMain(2, argv, envp);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 2);
  EXPECT_NE(
      said.find(std::string("unexpected argument '") + program_invocation_name),
      std::string::npos)
      << said;
  zqStandInReset();
  set_zq_FuncTable(table);
  char *alone[] = {program_invocation_name, nullptr};
  testing::internal::CaptureStdout();
  EXPECT_EQ(zqMain(1, alone, envp), 0);
  testing::internal::GetCapturedStdout();
}

// Standard output lost: the line names the write's errno, or says that a
// write failed where none is known (a write that wrote nothing leaves 0).
// (The stand-in's state is reached here alone: the Windows DLL keeps it.)
TEST_F(StandInMainTest, SaysWhyStandardOutputWasLost) {
  const struct {
    int error;
    std::string reason;
  } cases[] = {
      {0, "a write failed"},
      {ENOSPC, std::strerror(ENOSPC)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.error);
    zqStandInReset();
    const zqComputeFunc table[2] = {computeOk, nullptr};
    set_zq_FuncTable(table);
    standIn().outputLost = true;
    standIn().outputErrno = c.error;
    char fires[] = "--fires=2";
    char interval[] = "--interval=0";
    char *argv[] = {fires, interval, nullptr};
    char *envp[] = {nullptr};
    testing::internal::CaptureStderr();
    EXPECT_EQ(zqMain(2, argv, envp), 1);
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string ending =
        ": cannot write standard output: " + c.reason + "\n";
    EXPECT_TRUE(
        said.size() > ending.size() &&
        said.compare(said.size() - ending.size(), ending.size(), ending) == 0)
        << said;
  }
  zqStandInReset();
}

}  // namespace
