// report.cc: a report's status, place and figures.
#include "reader/log/report.h"

#include "reader/text/outside_text.h"

const char *statusText(ReportStatus status) {
  switch (status) {
    case ReportStatus::whole:
      return "whole";
    case ReportStatus::stopsShort:
      return "stops short";
    case ReportStatus::cutOff:
      return "cut off";
    case ReportStatus::damaged:
      return "damaged";
  }
  // Reached by a value that is none of the enumerators; with no default case, compilers can warn
  // of an enumerator left out above.
  return "?";
}

std::string linePlace(const std::string &file, uint64_t line) {
  // A name other than "-" goes through terminalText before it is shown.
  return (file == "-" ? std::string("stdin") : terminalText(file)) + ":" +
         std::to_string(line);
}

std::string reportPlace(const LogReport &report) {
  return "report " + std::to_string(report.number) + " (" +
         linePlace(report.file, report.line) + ")";
}

uint64_t LogReport::total() const {
  uint64_t sum = 0;
  for (const Region &region : regions) sum += region.size();
  return sum;
}

const Region *LogReport::largest() const {
  const Region *best = nullptr;
  for (const Region &region : regions) {
    // Strictly greater, so the first of equal regions stays. The pointer is into regions and lasts
    // until that vector is changed or destroyed.
    if (best == nullptr || region.size() > best->size()) best = &region;
  }
  return best;
}
