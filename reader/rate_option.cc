// rate_option.cc: SIZE, a slash and its unit.
#include "reader/rate_option.h"

#include <cstddef>

#include "reader/size_option.h"

namespace {

struct Per {
  const char *name;
  double hour;  // how many go to an hour; 0: a report
};

constexpr Per kUnits[] = {
    {"s", 3600}, {"min", 60}, {"h", 1}, {"d", 1.0 / 24}, {"report", 0},
};

}  // namespace

bool parseRate(const std::string &text, TrendRate *rate) {
  const size_t slash = text.rfind('/');
  if (slash == std::string::npos) return false;
  uint64_t bytes = 0;
  if (!parseSize(text.substr(0, slash), &bytes)) return false;
  const std::string unit = text.substr(slash + 1);
  for (const Per &per : kUnits) {
    if (unit != per.name) continue;
    rate->text = text;
    rate->perReport = per.hour == 0;
    rate->bytes = static_cast<double>(bytes) * (per.hour == 0 ? 1 : per.hour);
    return true;
  }
  return false;
}
