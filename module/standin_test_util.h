// standin_calls.h: the stand-in host's record of the module's calls, as a
// list a test can compare.
#ifndef TARQUELLON_TESTS_STANDIN_CALLS_H_
#define TARQUELLON_TESTS_STANDIN_CALLS_H_

#include <string>
#include <vector>

#include "host/zq_standin.h"

inline std::vector<std::string> recordedCalls() {
  std::vector<std::string> calls;
  for (size_t i = 0; i < zqStandInCallCount(); ++i) {
    calls.emplace_back(zqStandInCall(i));
  }
  return calls;
}

#endif  // TARQUELLON_TESTS_STANDIN_CALLS_H_
