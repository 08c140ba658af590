// report_taker.h: takes one report, from this process's own survey or from
// any other, with what it printed and why it is not whole.
#ifndef TARQUELLON_TESTS_REPORT_TAKER_H_
#define TARQUELLON_TESTS_REPORT_TAKER_H_

#include <cstdint>
#include <string>

#include "survey/address_space.h"
#include "tests/stdout_capture.h"

struct Report {
  std::string printed;
  bool whole;
  std::string fault;  // empty when whole
  uintptr_t largest;  // the largest region listed, as the notes tell it
};

// survey(SurveyNotes *) prints one report and answers whether it is whole.
template <typename Survey>
Report takeReport(Survey survey) {
  SurveyNotes notes{};
  bool whole = false;
  const std::string printed = captureStdout([&] { whole = survey(&notes); });
  return {printed, whole, whole ? "" : notes.message, notes.largestListed};
}

inline Report reportOwnSpace() { return takeReport(addressSpaceCheck); }

#endif  // TARQUELLON_TESTS_REPORT_TAKER_H_
