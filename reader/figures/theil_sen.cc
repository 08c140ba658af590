// theil_sen.cc: the pairwise slopes, their median, and the ranks that
// bound its interval, each found by selection rather than a whole sort.
#include "reader/figures/theil_sen.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The two-sided 95% point of the standard normal distribution.
constexpr double kZ = 1.959963984540054;

// Puts the values of the given ranks (from 0, in ascending order, each
// below values->size()) where a sort would put them. Each selection works
// only on what lies above the rank before it: a run's trend weighs a few
// thousand slopes, and a farm's log has a thousand runs.
template <size_t N>
void selectRanks(std::vector<double> *values,
                 const std::array<size_t, N> &ranks) {
  auto from = values->begin();
  for (const size_t rank : ranks) {
    const auto at = values->begin() + static_cast<std::ptrdiff_t>(rank);
    if (at < from) continue;  // a rank already placed
    std::nth_element(from, at, values->end());
    from = at + 1;
  }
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
  // The median's ranks from 0: one where the count is odd, two where even.
  const size_t middle = slopes.size() / 2;
  const size_t below = middle - (slopes.size() % 2 == 0);
  if (lower >= 1 && upper <= count) {
    // lower <= below and middle < upper, as the spread is not negative.
    const auto low = static_cast<size_t>(lower) - 1;
    const auto high = static_cast<size_t>(upper) - 1;
    selectRanks(&slopes, std::array<size_t, 4>{low, below, middle, high});
    fit.bounded = true;
    fit.low = slopes[low];
    fit.high = slopes[high];
  } else {
    selectRanks(&slopes, std::array<size_t, 2>{below, middle});
  }
  fit.slope =
      below == middle ? slopes[middle] : (slopes[below] + slopes[middle]) / 2;
  return fit;
}
