// rate_option.cc: SIZE, a slash and its unit.
#include "reader/options/rate_option.h"

#include <cstddef>

#include "reader/options/size_option.h"

namespace {

// Splits a rate at its slash, has parseSize read the part before it, and looks up the part after
// it in kUnits for the factor that turns the size into bytes an hour.
struct Per {
  const char *name;
  double hour;  // how many go to an hour; 0: a report
};

constexpr Per kUnits[] = {
    {"s", 3600}, {"min", 60}, {"h", 1}, {"d", 1.0 / 24}, {"report", 0},
};

}  // namespace

bool parseRate(const std::string &text, TrendRate *rate, std::string *problem) {
  std::string unused;
  if (problem == nullptr) problem = &unused;
  // The last slash splits the text, so 10M/h/h leaves 10M/h for parseSize to refuse.
  const size_t slash = text.rfind('/');
  if (slash == std::string::npos) {
    *problem = "'" + text +
               "': a rate is a size, '/' and s, min, h, d or report, such as "
               "10M/h or 1M/report";
    return false;
  }
  uint64_t bytes = 0;
  if (!parseSize(text.substr(0, slash), &bytes, problem)) return false;
  const std::string unit = text.substr(slash + 1);
  for (const Per &per : kUnits) {
    if (unit != per.name) continue;
    rate->text = text;
    rate->perReport = per.hour == 0;
    // 1.5G/d gives 1610612736 / 24 = 67108864 bytes an hour; 1M/report keeps its 1048576.
    rate->bytes = static_cast<double>(bytes) * (per.hour == 0 ? 1 : per.hour);
    return true;
  }
  *problem = "'" + text + "': the time must be s, min, h, d or report";
  return false;
}
