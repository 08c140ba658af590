// regression_test.cc: --fail-regression's three verdicts on comparisons
// made here: tested and worse, tested and within, too few runs whatever
// the change, one trend a side by its intervals, a side with no run, and
// trends in different units.
#include "reader/judge/regression.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// Checks the verdicts on comparisons filled in by hand, so no log is read and no statistics are
// run. compared() sets the fields for a figure of room with equal runs on both sides, and the
// tests then change those that a case needs otherwise. The table goes through regressionVerdicts()
// with a limit of 10%, one comparison at a time, and checks the verdict and how its reason begins.
// The last test asks Comparison itself about mixed units.
Comparison compared(Comparison::Test test, size_t runs, double baseline,
                    double candidate, bool noise) {
  Comparison c;
  c.figure = Comparison::Figure::lowestRoom;
  c.test = test;
  c.baselineRuns = runs;
  c.candidateRuns = runs;
  c.baseline = baseline;
  c.candidate = candidate;
  c.noise = noise;
  c.worse = candidate < baseline;
  // Right for a positive baseline, as room is: 1000 to 80 gives 92. Where the candidate is not
  // lower, the share stays 0.
  if (c.worse) c.worsePercent = (baseline - candidate) / baseline * 100;
  // One value on each side of kNoiseP, to agree with the noise flag; the other tests have no
  // p-value.
  if (test == Comparison::Test::rankTest) c.p = noise ? 0.4 : 0.01;
  return c;
}

TEST(RegressionVerdicts, TooFewRunsAreNeverAPassWhateverTheChange) {
  constexpr double kMiB = 1048576;
  // No run on the baseline's side and three on the candidate's: the missing side has to be named
  // before the runs are found too few.
  Comparison none = compared(Comparison::Test::tooFew, 0, 0, 0, true);
  none.candidateRuns = 3;
  // Four runs a side, so that the different units are the only reason not to judge.
  Comparison mixed = compared(Comparison::Test::mixedUnits, 4, 0, 0, true);
  mixed.figure = Comparison::Figure::trend;
  Comparison fourAndThree =
      compared(Comparison::Test::tooFew, 4, 1000 * kMiB, 950 * kMiB, true);
  // One side short of kLeastRankTestRuns is enough for too few, even though the other has its
  // four.
  fourAndThree.candidateRuns = 3;
  // One run a side: the trends' own 95% intervals are the test.
  Comparison trendsApart =
      compared(Comparison::Test::intervals, 1, -100 * kMiB, -192 * kMiB, false);
  trendsApart.figure = Comparison::Figure::trend;
  trendsApart.worse = true;
  // Set by hand because the baseline is negative: compared() divides by -100 and gets -92, while
  // the share is meant of the magnitude.
  trendsApart.worsePercent = 92;
  // Differs from trendsApart in the noise flag alone, so that flag is what turns the fail into a
  // pass.
  Comparison trendsOverlapping = trendsApart;
  trendsOverlapping.noise = true;
  struct Case {
    const char *name;
    Comparison comparison;
    Verdict verdict;
    const char *reason;  // how it begins
  };
  // The cases of two runs a side go from much worse to better, on both sides of the limit: 895 of
  // 1000 is worse by 10.5%, 900 by exactly 10%, which is not more than the limit. Each of them
  // must end as cannot tell, with only the wording of the change differing. The same loss of 92%
  // fails with a rank test behind it and passes where that test calls it noise.
  const Case cases[] = {
      {"tested, worse by 92%",
       compared(Comparison::Test::rankTest, 4, 1000 * kMiB, 80 * kMiB, false),
       Verdict::fail, "the lowest room is worse than the baseline's by 92.0% "},
      {"tested, worse by 92% but noise",
       compared(Comparison::Test::rankTest, 4, 1000 * kMiB, 80 * kMiB, true),
       Verdict::pass, "the lowest room is not worse"},
      {"tested, worse by 5%",
       compared(Comparison::Test::rankTest, 4, 1000 * kMiB, 950 * kMiB, false),
       Verdict::pass, "the lowest room is not worse"},
      {"two runs a side, worse by 92%",
       compared(Comparison::Test::tooFew, 2, 1000 * kMiB, 80 * kMiB, true),
       Verdict::cannotTell,
       "--fail-regression=10%: the lowest room is worse than the baseline's "
       "by more than 10% (1000.000 MiB -> 80.000 MiB), but the runs are too "
       "few to tell it from noise (2 and 2; a side needs 4)"},
      {"two runs a side, worse by 10.5%",
       compared(Comparison::Test::tooFew, 2, 1000 * kMiB, 895 * kMiB, true),
       Verdict::cannotTell, "--fail-regression=10%: "},
      {"two runs a side, worse by 10%",
       compared(Comparison::Test::tooFew, 2, 1000 * kMiB, 900 * kMiB, true),
       Verdict::cannotTell,
       "--fail-regression=10%: the lowest room is worse than the baseline's "
       "by no more than 10% (1000.000 MiB -> 900.000 MiB), but the runs are "
       "too few to tell it from noise (2 and 2; a side needs 4)"},
      {"two runs a side, worse by 0.1%",
       compared(Comparison::Test::tooFew, 2, 1000 * kMiB, 999 * kMiB, true),
       Verdict::cannotTell, "--fail-regression=10%: "},
      {"two runs a side, the same",
       compared(Comparison::Test::tooFew, 2, 1000 * kMiB, 1000 * kMiB, true),
       Verdict::cannotTell,
       "--fail-regression=10%: the lowest room is no worse than the "
       "baseline's (1000.000 MiB -> 1000.000 MiB), but the runs are too few "
       "to tell it from noise (2 and 2; a side needs 4)"},
      {"two runs a side, better",
       compared(Comparison::Test::tooFew, 2, 1000 * kMiB, 1100 * kMiB, true),
       Verdict::cannotTell, "--fail-regression=10%: the lowest room is no "},
      {"one run a side, worse by 92%",
       compared(Comparison::Test::tooFew, 1, 1000 * kMiB, 80 * kMiB, true),
       Verdict::cannotTell,
       "--fail-regression=10%: the lowest room is worse than the baseline's "
       "by more than 10% (1000.000 MiB -> 80.000 MiB), but the runs are too "
       "few to tell it from noise (1 and 1; a side needs 4)"},
      {"one run a side, within 10%",
       compared(Comparison::Test::tooFew, 1, 1000 * kMiB, 950 * kMiB, true),
       Verdict::cannotTell, "--fail-regression=10%: "},
      {"four and three runs, within 10%", fourAndThree, Verdict::cannotTell,
       "--fail-regression=10%: the lowest room is worse than the baseline's "
       "by no more than 10% (1000.000 MiB -> 950.000 MiB), but the runs are "
       "too few to tell it from noise (4 and 3; a side needs 4)"},
      {"one trend a side, intervals apart, worse by 92%", trendsApart,
       Verdict::fail, "the trend is worse than the baseline's by 92.0% "},
      {"one trend a side, intervals overlapping, worse by 92%",
       trendsOverlapping, Verdict::pass, "the trend is not worse"},
      {"no baseline run", none, Verdict::cannotTell,
       "--fail-regression: the lowest room cannot be compared: no run of it "
       "(baseline 0, candidate 3)"},
      {"trends in hours and reports", mixed, Verdict::cannotTell,
       "--fail-regression: the trend cannot be compared: "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A list of one comparison, so exactly one verdict is due; the size is asserted before the
    // first is read.
    const std::vector<GateVerdict> verdicts =
        regressionVerdicts({c.comparison}, 10);
    ASSERT_EQ(verdicts.size(), 1u);
    EXPECT_EQ(verdicts[0].gate, GateKind::regression);
    EXPECT_EQ(verdicts[0].verdict, c.verdict);
    // rfind() with position 0 can match only at the start, so this holds just when the reason
    // begins with the expected words; otherwise the whole reason is printed.
    EXPECT_EQ(verdicts[0].reason.rfind(c.reason, 0), 0u) << verdicts[0].reason;
  }
}

TEST(RegressionVerdicts, RatesInDifferentUnitsHaveNoShareOfEachOther) {
  // Everything else that regressed() asks for is set: runs on both sides, worse, no noise and 100%
  // against a limit of 10. Only the mixed units are left to make it false.
  Comparison c = compared(Comparison::Test::mixedUnits, 4, -10, -20, true);
  c.figure = Comparison::Figure::trend;
  c.worse = true;
  c.worsePercent = 100;
  c.noise = false;
  EXPECT_FALSE(c.compared());
  EXPECT_FALSE(c.regressed(10));
}

}  // namespace
