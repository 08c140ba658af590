// mann_whitney.h: whether two sets of runs differ by more than noise: the
// Mann-Whitney U test's two-sided p-value.
#ifndef TARQUELLON_READER_FIGURES_MANN_WHITNEY_H_
#define TARQUELLON_READER_FIGURES_MANN_WHITNEY_H_

#include <cstddef>
#include <vector>

// Where the two sets together hold at most this many values, the p-value
// is exact: every way of splitting the pooled values into two sets of
// those sizes is counted (ties take their mean rank). Above it, the normal
// approximation with its correction for ties and for continuity.
constexpr size_t kExactMannWhitney = 60;

struct MannWhitney {
  double u = 0;  // of the first set: pairs where the other value is the
                 // smaller, with half of each tie
  double p = 1;  // two-sided
  bool exact = false;
};

// Both sets need a value each; the p-value is 1 where every value is equal.
MannWhitney mannWhitney(const std::vector<double> &first,
                        const std::vector<double> &second);

// The median of values (the mean of the two middle ones where they are
// even in number); 0 where there is none.
double median(std::vector<double> values);

#endif  // TARQUELLON_READER_FIGURES_MANN_WHITNEY_H_
