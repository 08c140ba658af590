// entry_test.cc: the program's entry, with the stand-in host's record of
// what it registered and what zqMain received.
#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "module/module.h"
#include "standin/zq_standin.h"
#include "tests/module_fixture.h"
#include "tests/stdout_capture.h"

namespace {

std::vector<std::string> mainArguments() {
  std::vector<std::string> args;
  for (int i = 0; i < zqStandInMainArgc(); ++i) {
    args.emplace_back(zqStandInMainArg(i));
  }
  return args;
}

class EntryTest : public ModuleTest {
 protected:
  // args is taken by value because argv needs writable characters, and these copies live until
  // moduleMain has returned.
  static int run(std::vector<std::string> args, int mainResult) {
    std::vector<char *> argv;
    for (std::string &arg : args) argv.push_back(&arg[0]);
    // The closing null is not counted in argc, which comes from args.size().
    argv.push_back(nullptr);
    char *envp[] = {nullptr};
    zqStandInScriptMain(mainResult);
    return moduleMain(static_cast<int>(args.size()), argv.data(), envp);
  }
};

TEST_F(EntryTest, HandsTheHostTheCommandLineLessTheProgramName) {
  struct Case {
    std::vector<std::string> started;
    std::vector<std::string> hostSees;
  };
  // The first argument is dropped only when argc is above 1: a lone name stays, while four
  // arguments, the last one empty, become three.
  const std::vector<Case> cases = {
      {{"tarquellon"}, {"tarquellon"}},
      {{"tarquellon", "--trace"}, {"--trace"}},
      {{"tarquellon", "--fires=2", "b c", ""}, {"--fires=2", "b c", ""}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("argc " + std::to_string(c.started.size()));
    startAfresh();
    run(c.started, 0);
    EXPECT_EQ(mainArguments(), c.hostSees);
  }
}

TEST_F(EntryTest, RegistersInOrderBeforeRunningTheMainLoop) {
  run({"tarquellon"}, 0);
  const std::vector<std::string> expected = {
      "set_zq_FuncTable",   "set_zq_HookTable",  "set_zqModuleMetaTypeInit",
      "set_zqPortCheckOut", "set_zqPortCheckIn", "zqMain"};
  EXPECT_EQ(recordedCalls(), expected);

  // The kept addresses can still be read here because both tables are constants that live as long
  // as the process.
  const zqComputeFunc *funcTable = zqStandInFuncTable();
  ASSERT_NE(funcTable, nullptr);
  EXPECT_EQ(funcTable[0], &moduleCompute);
  EXPECT_EQ(funcTable[1], nullptr);
  const uint32_t *hookTable = zqStandInHookTable();
  ASSERT_NE(hookTable, nullptr);
  EXPECT_EQ(hookTable[0], 7u);
  EXPECT_EQ(hookTable[1], 0u);
  EXPECT_EQ(hookTable[2], 0u);
  EXPECT_EQ(zqStandInMetaTypeInitHook(), &moduleMetaTypeInit);
  EXPECT_EQ(zqStandInPortCheckOutHook(), &modulePortCheckOut);
  EXPECT_EQ(zqStandInPortCheckInHook(), &modulePortCheckIn);
}

TEST_F(EntryTest, AnswersWhatTheMainLoopAnswers) {
  for (const int result : {0, 3, 2, 1, -1, 255}) {
    SCOPED_TRACE(result);
    EXPECT_EQ(run({"tarquellon", "--fires=0"}, result), result);
  }
}

// One whole session through the stand-in's main loop: where the check-in
// cannot set up type checking, the user is alerted, the module does not fire,
// and the session answers 3.
TEST_F(EntryTest, AFailedCheckInAlertsAndRunsNoFiring) {
  // run() would script zqMain's answer, so the argument vector is built by hand to let the session
  // play out.
  std::vector<std::string> args = {"tarquellon", "--fires=2"};
  std::vector<char *> argv;
  for (std::string &arg : args) argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  char *envp[] = {nullptr};
  heapHook().failCalloc = true;
  int status = 0;
  const std::string printed =
      captureStdout([&] { status = moduleMain(2, argv.data(), envp); });
  // Switched off before the checks, so that the failure covers the session alone.
  heapHook().failCalloc = false;
  EXPECT_EQ(status, 3);
  EXPECT_EQ(printed, "");
  const std::vector<std::string> calls = recordedCalls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(),
                       "zqModAlert(\"Unable to allocate space for type "
                       "checking.\")"),
            1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "zqInputPortOpen(\"Dump\")"),
            0);
}

}  // namespace
