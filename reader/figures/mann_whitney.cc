// mann_whitney.cc: the U statistic from mean ranks, its exact distribution
// by counting splits, and its normal approximation.
#include "reader/figures/mann_whitney.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

struct Pooled {
  double value;
  bool first;
};

}  // namespace

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  if (values.size() % 2 == 1) return values[middle];
  return (values[middle - 1] + values[middle]) / 2;
}

MannWhitney mannWhitney(const std::vector<double> &first,
                        const std::vector<double> &second) {
  MannWhitney result;
  const size_t m = first.size();
  const size_t n = second.size();
  if (m == 0 || n == 0) return result;
  std::vector<Pooled> pooled;
  pooled.reserve(m + n);
  for (const double value : first) pooled.push_back({value, true});
  for (const double value : second) pooled.push_back({value, false});
  std::sort(pooled.begin(), pooled.end(),
            [](const Pooled &a, const Pooled &b) { return a.value < b.value; });
  // Twice each value's rank, from 2: a tie's mean rank stays whole.
  const size_t total = m + n;
  std::vector<uint64_t> doubledRanks(total);
  double tieTerm = 0;  // the sum of t^3 - t over the ties
  for (size_t at = 0; at < total;) {
    size_t end = at;
    while (end < total && pooled[end].value == pooled[at].value) ++end;
    const uint64_t doubled = static_cast<uint64_t>(at + 1 + end);
    for (size_t i = at; i < end; ++i) doubledRanks[i] = doubled;
    const auto t = static_cast<double>(end - at);
    tieTerm += t * t * t - t;
    at = end;
  }
  uint64_t doubledSum = 0;  // of the first set's ranks
  for (size_t i = 0; i < total; ++i) {
    if (pooled[i].first) doubledSum += doubledRanks[i];
  }
  const auto dm = static_cast<double>(m);
  const auto dn = static_cast<double>(n);
  // U of the first set counts the pairs where the second's value is the
  // smaller: the rank sum less its least.
  result.u = static_cast<double>(doubledSum) / 2 - dm * (dm + 1) / 2;
  const double mean = dm * dn / 2;
  const auto dt = static_cast<double>(total);
  if (tieTerm == dt * dt * dt - dt) {
    result.p = 1;  // every value the same
    return result;
  }
  if (total <= kExactMannWhitney) {
    // ways[k][s]: the sets of k of the values seen whose doubled ranks sum
    // to s. The splits as far from the middle as this one, on either side,
    // over all of them.
    const uint64_t most = static_cast<uint64_t>(total) * (total + 1);
    std::vector<std::vector<double>> ways(
        m + 1, std::vector<double>(static_cast<size_t>(most) + 1, 0));
    ways[0][0] = 1;
    for (size_t i = 0; i < total; ++i) {
      const auto rank = static_cast<size_t>(doubledRanks[i]);
      for (size_t k = std::min(m, i + 1); k >= 1; --k) {
        std::vector<double> &into = ways[k];
        const std::vector<double> &from = ways[k - 1];
        for (size_t s = into.size() - 1; s >= rank; --s)
          into[s] += from[s - rank];
      }
    }
    // Twice U's distance from its mean, in the same doubled units.
    const double least = dm * (dm + 1);
    const double distance =
        std::fabs(static_cast<double>(doubledSum) - least - 2 * mean);
    double extreme = 0;
    double all = 0;
    for (size_t s = 0; s < ways[m].size(); ++s) {
      const double count = ways[m][s];
      if (count == 0) continue;
      all += count;
      if (std::fabs(static_cast<double>(s) - least - 2 * mean) >=
          distance - 1e-9) {
        extreme += count;
      }
    }
    result.p = std::min(1.0, extreme / all);
    result.exact = true;
    return result;
  }
  const double variance = dm * dn / 12 * ((dt + 1) - tieTerm / (dt * (dt - 1)));
  const double z =
      std::max(0.0, std::fabs(result.u - mean) - 0.5) / std::sqrt(variance);
  result.p = std::min(1.0, std::erfc(z / std::sqrt(2.0)));
  return result;
}
