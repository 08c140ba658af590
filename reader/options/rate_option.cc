// rate_option.cc: SIZE, a slash and its unit.
#include "reader/options/rate_option.h"

#include <cstddef>

#include "command_line/whole_number.h"
#include "reader/options/size_option.h"

namespace {

// Turns the text of a rate or of a window into numbers. parseRate cuts at the slash, leaves the
// size to parseSize and scales it to an hour by the unit's entry here. parseWindow cuts after the
// leading digits and gives seconds or a count of reports, with the other left 0.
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
  // The last slash is the one that counts: "10M/h/h" leaves "10M/h" as the size, which parseSize
  // refuses.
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
    // "1.5G/d" is 1610612736 bytes times 1/24, so 67108864 an hour; a size for each report is kept
    // unscaled.
    rate->bytes = static_cast<double>(bytes) * (per.hour == 0 ? 1 : per.hour);
    return true;
  }
  *problem = "'" + text + "': the time must be s, min, h, d or report";
  return false;
}

bool parseWindow(const std::string &text, WindowOption *window,
                 std::string *problem) {
  std::string unused;
  if (problem == nullptr) problem = &unused;
  size_t digits = 0;
  // "30min" splits into "30" and "min"; "1.5h" leaves ".5h", which matches no unit.
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    ++digits;
  }
  const std::string unit = text.substr(digits);
  const std::string number = text.substr(0, digits);
  // A hundred years of seconds at most.
  constexpr uint64_t kMostSeconds = 100ull * 366 * 86400;
  struct Length {
    const char *name;
    uint64_t seconds;
  };
  static const Length kLengths[] = {
      {"s", 1}, {"min", 60}, {"h", 3600}, {"d", 86400}};
  uint64_t value = 0;
  if (unit.empty()) {
    if (parseWholeNumber(number.c_str(), kMostWindowReportsOption, &value) &&
        value > 0) {
      *window = WindowOption{0, value};
      return true;
    }
    *problem = "'" + text + "': a count of reports is from 1 to " +
               std::to_string(kMostWindowReportsOption);
    return false;
  }
  for (const Length &length : kLengths) {
    if (unit != length.name) continue;
    // Dividing the limit by the unit's length bounds the product before it is made: at most 36600
    // for d, which is 3162240000 seconds.
    if (parseWholeNumber(number.c_str(), kMostSeconds / length.seconds,
                         &value) &&
        value > 0) {
      *window = WindowOption{static_cast<int64_t>(value * length.seconds), 0};
      return true;
    }
    break;
  }
  *problem = "'" + text +
             "': a window is a count of reports, or a whole number and s, "
             "min, h or d, such as 1h or 30min";
  return false;
}
