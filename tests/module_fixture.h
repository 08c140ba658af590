// module_fixture.h: the module's tests against the stand-in host: a fixture
// that starts each test afresh, and the record of the module's calls. It
// ties the module to the stand-in's controls and the heap hook, so it lives
// with the helpers that several parts share.
#ifndef TARQUELLON_TESTS_MODULE_FIXTURE_H_
#define TARQUELLON_TESTS_MODULE_FIXTURE_H_

#include <cstdlib>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "module/module.h"
#include "standin/zq_standin.h"
#include "tests/heap_hook.h"

// The calls the module made since the last reset, in order.
inline std::vector<std::string> recordedCalls() {
  std::vector<std::string> calls;
  for (size_t i = 0; i < zqStandInCallCount(); ++i) {
    calls.emplace_back(zqStandInCall(i));
  }
  return calls;
}

// Each test, and each case a test resets for, starts with a stand-in that
// remembers nothing, no type-checking area (the module never frees it) and
// calloc that works.
class ModuleTest : public testing::Test {
 protected:
  void SetUp() override { startAfresh(); }
  void TearDown() override { startAfresh(); }

  static void startAfresh() {
    zqStandInReset();
    std::free(typeCheckSpace);
    typeCheckSpace = nullptr;
    heapHook().failCalloc = false;
    heapHook().callocCalls = 0;
  }
};

#endif  // TARQUELLON_TESTS_MODULE_FIXTURE_H_
