// hooks_test.cc: meta-type set-up, check-in and check-out against the
// stand-in host.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "module/module.h"
#include "standin/zq_standin.h"
#include "tests/module_fixture.h"

namespace {

// Calls the module's hooks directly, without zqMain, and compares the host's record of calls, the
// calloc count and typeCheckSpace with what each hook should leave behind. The area is global and
// outlives a check-in, so a test that needs several first check-ins has to start afresh between
// them.
class HooksTest : public ModuleTest {
 protected:
  int checkIn() {
    int flags = 0;
    return modulePortCheckIn(1, 0, &flags);
  }
};

TEST_F(HooksTest, MetaTypeInitAsksForVersionFourAndAddsBothTypes) {
  moduleMetaTypeInit();
  const std::vector<std::string> expected = {
      "zqVerifyVersion(4, 0)", "zqMetaTypeAdd(zq_zqMetaTypeMetaType)",
      "zqMetaTypeAdd(zq_zqParameterMetaType)"};
  EXPECT_EQ(recordedCalls(), expected);
}

TEST_F(HooksTest, CheckInSetsUpTypeCheckingOnceForItsOwnNameOnly) {
  struct Case {
    const char *served;  // null: the host answers no name
    int allocations;
  };
  // The name must match exactly: one letter more, one letter less or a different case sets nothing
  // up, and neither does an empty or null name.
  const std::vector<Case> cases = {{"Tarquellon", 1}, {"Tarquellonx", 0},
                                   {"tarquellon", 0}, {"Tarquello", 0},
                                   {"", 0},           {nullptr, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.served == nullptr ? "null name" : c.served);
    // Without this, the area set up for the first name would still stand when the later names are
    // tried.
    startAfresh();
    zqStandInSetModuleName(c.served);
    // Only the first round may allocate; the next two find the area in place, so the count stays
    // at 1, not 3.
    for (int round = 0; round < 3; ++round) {
      EXPECT_EQ(checkIn(), moduleStatusOk);
    }
    EXPECT_EQ(heapHook().callocCalls, c.allocations);
    EXPECT_EQ(typeCheckSpace != nullptr, c.allocations == 1);
    // The name is asked for in every round, and no alert may appear, even for a foreign name.
    for (const std::string &call : recordedCalls()) {
      EXPECT_EQ(call, "zqModuleNameGet");
    }
  }
}

TEST_F(HooksTest, TypeCheckingAreaIsFourZeroBytes) {
  ASSERT_EQ(checkIn(), moduleStatusOk);
  ASSERT_NE(typeCheckSpace, nullptr);
  const auto *bytes = static_cast<const unsigned char *>(typeCheckSpace);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bytes[i], 0);
}

TEST_F(HooksTest, FailedAllocationAlertsAndIsTriedAgainAtEachCheckIn) {
  heapHook().failCalloc = true;
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(checkIn(), moduleStatusAllocFailed);
    EXPECT_EQ(typeCheckSpace, nullptr);
  }
  // Each failed round asks for the name again and alerts again, since the pointer stays null and
  // nothing remembers the failure.
  const std::vector<std::string> failed = {
      "zqModuleNameGet",
      "zqModAlert(\"Unable to allocate space for type checking.\")",
      "zqModuleNameGet",
      "zqModAlert(\"Unable to allocate space for type checking.\")"};
  EXPECT_EQ(recordedCalls(), failed);

  heapHook().failCalloc = false;
  EXPECT_EQ(checkIn(), moduleStatusOk);
  EXPECT_NE(typeCheckSpace, nullptr);
  // Refused requests count too: two failed rounds and the one that succeeds.
  EXPECT_EQ(heapHook().callocCalls, 3);
}

TEST_F(HooksTest, CheckOutAnswersZeroAndKeepsTheArea) {
  EXPECT_EQ(modulePortCheckOut(), moduleStatusOk);
  ASSERT_EQ(checkIn(), moduleStatusOk);
  void *const area = typeCheckSpace;
  EXPECT_EQ(modulePortCheckOut(), moduleStatusOk);
  EXPECT_EQ(typeCheckSpace, area);
  // The single entry comes from the check-in; neither check-out called the host.
  EXPECT_EQ(recordedCalls(), std::vector<std::string>{"zqModuleNameGet"});
}

}  // namespace
