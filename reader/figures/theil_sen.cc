// theil_sen.cc: the pairwise slopes sorted, their median, and the ranks
// that bound its interval.
#include "reader/figures/theil_sen.h"

#include <algorithm>
#include <cmath>

namespace {

// The two-sided 95% point of the standard normal distribution.
constexpr double kZ = 1.959963984540054;

// Sorts values, and answers their median.
double median(std::vector<double> *values) {
  std::vector<double> &all = *values;
  std::sort(all.begin(), all.end());
  const size_t middle = all.size() / 2;
  return all.size() % 2 == 1 ? all[middle]
                             : (all[middle - 1] + all[middle]) / 2;
}

// The sum over runs of equal values of t(t - 1)(2t + 5), t the run's
// length: what ties take from the variance of Kendall's S.
double tieTerms(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  double sum = 0;
  for (size_t at = 0; at < values.size();) {
    size_t end = at + 1;
    while (end < values.size() && values[end] == values[at]) ++end;
    const auto t = static_cast<double>(end - at);
    sum += t * (t - 1) * (2 * t + 5);
    at = end;
  }
  return sum;
}

}  // namespace

TheilSenFit theilSen(const std::vector<double> &x,
                     const std::vector<double> &y) {
  TheilSenFit fit;
  const size_t n = x.size();
  std::vector<double> slopes;
  slopes.reserve(n * (n - (n > 0)) / 2);
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      if (x[j] != x[i]) slopes.push_back((y[j] - y[i]) / (x[j] - x[i]));
    }
  }
  fit.slopes = slopes.size();
  if (slopes.empty()) return fit;
  fit.slope = median(&slopes);  // sorts them

  const auto points = static_cast<double>(n);
  const double variance =
      (points * (points - 1) * (2 * points + 5) - tieTerms(x) - tieTerms(y)) /
      18;
  const double count = static_cast<double>(slopes.size());
  const double spread = kZ * std::sqrt(std::max(variance, 0.0));
  // Ranks from 1: the interval runs from the lower'th slope to the
  // upper'th.
  const double lower = std::round((count - spread) / 2);
  const double upper = std::round((count + spread) / 2) + 1;
  if (lower >= 1 && upper <= count) {
    fit.bounded = true;
    fit.low = slopes[static_cast<size_t>(lower) - 1];
    fit.high = slopes[static_cast<size_t>(upper) - 1];
  }
  return fit;
}
