// theil_sen_test.cc: the median slope and its interval, against a published
// example and at the fewest points that can bound it.
#include "reader/figures/theil_sen.h"

#include <vector>

#include "gtest/gtest.h"

namespace {

TEST(TheilSen, MatchesTheTextbookExample) {
  // Hollander and Wolfe's data, with ties in x: the slope is 0.5, and the
  // 95% interval 0.3243243 to 0.75.
  const std::vector<double> y = {21, 4, 9, 12, 35, 18, 10, 22,
                                 24, 1, 6, 8,  13, 16, 19};
  const std::vector<double> x = {67, 28, 30, 28, 52, 40, 25, 37,
                                 44, 10, 14, 20, 28, 40, 51};
  const TheilSenFit fit = theilSen(x, y);
  EXPECT_EQ(fit.slopes, 101u);
  EXPECT_DOUBLE_EQ(fit.slope, 0.5);
  ASSERT_TRUE(fit.bounded);
  EXPECT_NEAR(fit.low, 0.3243243, 1e-7);
  EXPECT_DOUBLE_EQ(fit.high, 0.75);
  EXPECT_TRUE(fit.clear());
}

TEST(TheilSen, TakesTheMeanOfTheTwoMiddleSlopes) {
  // Slopes 1, 1.5, 2, 7/3, 3 and 4.
  EXPECT_DOUBLE_EQ(theilSen({0, 1, 2, 3}, {0, 1, 3, 7}).slope, 13.0 / 6);
}

TEST(TheilSen, BoundsTheSlopeFromFivePointsOn) {
  // Points on a falling line: below five, one side of zero is not enough
  // to tell (as Kendall's test at 5% has it).
  for (size_t points = 2; points <= 6; ++points) {
    SCOPED_TRACE(points);
    std::vector<double> x;
    std::vector<double> y;
    for (size_t i = 0; i < points; ++i) {
      x.push_back(static_cast<double>(i) * 60);
      y.push_back(1000 - static_cast<double>(i) * 3);
    }
    const TheilSenFit fit = theilSen(x, y);
    EXPECT_DOUBLE_EQ(fit.slope, -0.05);
    EXPECT_EQ(fit.bounded, points >= 5);
    EXPECT_EQ(fit.clear(), points >= 5);
  }
}

TEST(TheilSen, NarrowsTheIntervalForTies) {
  // Sen's terms for ties in y, then in x, each move an end of the
  // interval: without them the first would hold zero, the second end at
  // -2.
  struct Case {
    std::vector<double> x;
    std::vector<double> y;
    double low;
    double high;
  };
  const std::vector<Case> cases = {
      {{0, 1, 2, 3, 4, 5, 6, 7}, {10, 9, 9, 9, 8, 7, 7, 7}, -0.6, -1.0 / 3},
      {{0, 1, 2, 2, 3, 3, 4, 4, 4},
       {105, 98, 99, 99, 92, 93, 90, 88, 93},
       -5.5,
       -2.5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.y.front());
    const TheilSenFit fit = theilSen(c.x, c.y);
    ASSERT_TRUE(fit.bounded);
    EXPECT_DOUBLE_EQ(fit.low, c.low);
    EXPECT_DOUBLE_EQ(fit.high, c.high);
  }
}

TEST(TheilSen, HasNoClearSlopeWhereThereIsNone) {
  // A flat run: the interval holds zero.
  const TheilSenFit flat =
      theilSen({0, 1, 2, 3, 4, 5, 6}, {5, 5, 5, 5, 5, 5, 5});
  EXPECT_EQ(flat.slope, 0);
  EXPECT_TRUE(flat.bounded);
  EXPECT_FALSE(flat.clear());
  // Every x the same: no slope at all.
  const TheilSenFit upright = theilSen({3, 3, 3}, {1, 2, 3});
  EXPECT_EQ(upright.slopes, 0u);
  EXPECT_FALSE(upright.clear());
  EXPECT_EQ(theilSen({}, {}).slopes, 0u);
}

}  // namespace
