// mann_whitney_test.cc: the rank test's p-values against every split of the
// pooled values counted here, with ties and without, and its normal
// approximation against the exact count beyond the exact range.
#include "reader/figures/mann_whitney.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// Twice U of `first`: the pairs where the other's value is the smaller
// twice, ties once.
int64_t doubledU(const std::vector<double> &first,
                 const std::vector<double> &second) {
  int64_t u = 0;
  for (const double a : first) {
    for (const double b : second) u += b < a ? 2 : b == a ? 1 : 0;
  }
  return u;
}

// The two-sided p-value by enumeration: of every way to take first's
// count out of the pooled values, the share whose U is as far from the
// mean as the one observed.
double enumeratedP(const std::vector<double> &first,
                   const std::vector<double> &second) {
  std::vector<double> pooled = first;
  pooled.insert(pooled.end(), second.begin(), second.end());
  const size_t total = pooled.size();
  const int64_t doubledMean =
      static_cast<int64_t>(first.size() * second.size());
  const int64_t observed = std::llabs(doubledU(first, second) - doubledMean);
  uint64_t extreme = 0;
  uint64_t all = 0;
  for (uint32_t mask = 0; mask < (1u << total); ++mask) {
    if (static_cast<size_t>(__builtin_popcount(mask)) != first.size()) {
      continue;
    }
    std::vector<double> a;
    std::vector<double> b;
    for (size_t i = 0; i < total; ++i) {
      ((mask >> i) & 1 ? a : b).push_back(pooled[i]);
    }
    ++all;
    if (std::llabs(doubledU(a, b) - doubledMean) >= observed) ++extreme;
  }
  return static_cast<double>(extreme) / static_cast<double>(all);
}

TEST(MannWhitney, ExactPValuesAreEverySplitCounted) {
  struct Case {
    std::string name;
    std::vector<double> first;
    std::vector<double> second;
  };
  const std::vector<Case> cases = {
      {"4 and 4 apart", {1, 2, 3, 4}, {5, 6, 7, 8}},
      {"4 and 4 mixed", {1, 4, 5, 8}, {2, 3, 6, 7}},
      {"3 and 3 apart", {1, 2, 3}, {4, 5, 6}},
      {"1 and 1", {1}, {2}},
      {"4 and 10",
       {-300, -301, -299, -302},
       {-100, -95, -110, -105, -98, -101, -99, -104, -97, -103}},
      {"10 and 10 overlapping",
       {-100, -91, -112, -104, -96, -120, -88, -107, -99, -115},
       {-105, -96, -117, -109, -101, -125, -93, -112, -104, -94}},
      {"10 and 10 apart",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       {11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
      {"ties across", {1, 2, 2, 3}, {2, 3, 3, 4}},
      {"ties within", {5, 5, 5, 6}, {1, 1, 2, 5}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const MannWhitney test = mannWhitney(c.first, c.second);
    EXPECT_TRUE(test.exact);
    EXPECT_NEAR(test.p, enumeratedP(c.first, c.second), 1e-12);
    EXPECT_DOUBLE_EQ(test.u * 2,
                     static_cast<double>(doubledU(c.first, c.second)));
    // The test is two-sided: the sets swapped give the same p.
    EXPECT_NEAR(mannWhitney(c.second, c.first).p, test.p, 1e-12);
  }
  // Apart, each split at the very end is the only one so far out.
  EXPECT_NEAR(mannWhitney({1, 2, 3, 4}, {5, 6, 7, 8}).p, 2.0 / 70, 1e-12);
  EXPECT_NEAR(mannWhitney({1, 2, 3}, {4, 5, 6}).p, 2.0 / 20, 1e-12);
}

TEST(MannWhitney, AllEqualOrEmptyIsNoDifference) {
  struct Case {
    std::string name;
    std::vector<double> first;
    std::vector<double> second;
  };
  const std::vector<Case> cases = {
      {"all equal", {3, 3, 3, 3}, {3, 3, 3, 3}},
      {"all equal, 3 and 1", {3, 3, 3}, {3}},
      {"the first empty", {}, {1, 2}},
      {"the second empty", {1, 2}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const MannWhitney test = mannWhitney(c.first, c.second);
    EXPECT_EQ(test.p, 1);
    // No split was counted: nothing to count.
    EXPECT_FALSE(test.exact);
  }
}

// U's distribution without ties by its recurrence: the splits of m and n
// values with U = u are those whose largest value is the first set's
// (U - n of the rest) or the second's.
double exactTail(size_t m, size_t n, int64_t observed) {
  const int64_t most = static_cast<int64_t>(m * n);
  std::vector<std::vector<std::vector<double>>> ways(
      m + 1, std::vector<std::vector<double>>(
                 n + 1, std::vector<double>(static_cast<size_t>(most) + 1)));
  for (size_t i = 0; i <= m; ++i) {
    for (size_t j = 0; j <= n; ++j) {
      for (int64_t u = 0; u <= most; ++u) {
        double &w = ways[i][j][static_cast<size_t>(u)];
        if (i == 0 || j == 0) {
          w = u == 0 ? 1 : 0;
          continue;
        }
        const auto shift = static_cast<int64_t>(j);
        w = (u >= shift ? ways[i - 1][j][static_cast<size_t>(u - shift)] : 0) +
            ways[i][j - 1][static_cast<size_t>(u)];
      }
    }
  }
  const double mean = static_cast<double>(most) / 2;
  const double distance = std::fabs(static_cast<double>(observed) - mean);
  double extreme = 0;
  double all = 0;
  for (int64_t u = 0; u <= most; ++u) {
    const double w = ways[m][n][static_cast<size_t>(u)];
    all += w;
    if (std::fabs(static_cast<double>(u) - mean) >= distance) extreme += w;
  }
  return extreme / all;
}

TEST(MannWhitney, NormalApproximationBeyondTheExactRange) {
  // 31 and 31, no ties: the first shifted by a few ranks.
  std::vector<double> first;
  std::vector<double> second;
  for (int i = 0; i < 31; ++i) {
    first.push_back(2 * i + (i % 3 == 0 ? 7.5 : 0.5));
    second.push_back(2 * i + 0.25);
  }
  const MannWhitney test = mannWhitney(first, second);
  ASSERT_GT(first.size() + second.size(), kExactMannWhitney);
  EXPECT_FALSE(test.exact);
  const double exact =
      exactTail(31, 31, static_cast<int64_t>(std::lround(test.u)));
  EXPECT_NEAR(test.p, exact, 0.01 * exact + 1e-4);
  EXPECT_LT(test.p, 1);
}

TEST(MannWhitney, ExactUpToTheBoundInclusive) {
  // 30 and 30 without ties, the first shifted by a few ranks: the 60 values
  // are still counted exactly.
  std::vector<double> first;
  std::vector<double> second;
  for (int i = 0; i < 30; ++i) {
    first.push_back(2 * i + (i % 3 == 0 ? 7.5 : 0.5));
    second.push_back(2 * i + 0.25);
  }
  ASSERT_EQ(first.size() + second.size(), kExactMannWhitney);
  const MannWhitney test = mannWhitney(first, second);
  EXPECT_TRUE(test.exact);
  EXPECT_NEAR(test.p,
              exactTail(30, 30, static_cast<int64_t>(std::lround(test.u))),
              1e-12);
}

TEST(MannWhitney, NormalApproximationCorrectsForTies) {
  // Values of two kinds, 0 and 1: U moves N/2 for each 1 the first set
  // holds, whose count over the splits is hypergeometric, so U's variance
  // with the ties is that count's times (N/2)^2, against the 63/12 m n it
  // would have without them.
  struct Case {
    size_t firstOnes;
    size_t secondOnes;
  };
  const std::vector<Case> cases = {{20, 11}, {19, 12}, {21, 10}, {10, 25}};
  const size_t m = 31;
  const size_t n = 31;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.firstOnes) + " and " +
                 std::to_string(c.secondOnes) + " ones");
    std::vector<double> first(m, 0);
    std::vector<double> second(n, 0);
    for (size_t i = 0; i < c.firstOnes; ++i) first[i] = 1;
    for (size_t i = 0; i < c.secondOnes; ++i) second[i] = 1;
    const MannWhitney test = mannWhitney(first, second);
    ASSERT_FALSE(test.exact);
    const auto dm = static_cast<double>(m);
    const auto dn = static_cast<double>(n);
    const double total = dm + dn;
    const auto ones = static_cast<double>(c.firstOnes + c.secondOnes);
    const auto firstOnes = static_cast<double>(c.firstOnes);
    const auto secondOnes = static_cast<double>(c.secondOnes);
    const double u =
        firstOnes * (dn - secondOnes) +
        (firstOnes * secondOnes + (dm - firstOnes) * (dn - secondOnes)) / 2;
    EXPECT_DOUBLE_EQ(test.u, u);
    const double countVariance = dm * ones * (total - ones) * (total - dm) /
                                 (total * total * (total - 1));
    const double sd = total / 2 * std::sqrt(countVariance);
    const double z = (std::fabs(u - dm * dn / 2) - 0.5) / sd;
    EXPECT_NEAR(test.p, std::erfc(z / std::sqrt(2.0)), 1e-12);
  }
}

TEST(Median, OddEvenAndNone) {
  EXPECT_EQ(median({3, 1, 2}), 2);
  EXPECT_EQ(median({4, 1, 3, 2}), 2.5);
  EXPECT_EQ(median({}), 0);
}

}  // namespace
