// theil_sen.h: a line through points that outliers do not sway: the median
// of the slopes between every two points, and its confidence interval.
#ifndef TARQUELLON_READER_FIGURES_THEIL_SEN_H_
#define TARQUELLON_READER_FIGURES_THEIL_SEN_H_

#include <cstddef>
#include <vector>

struct TheilSenFit {
  size_t slopes = 0;  // pairs of points with distinct x
  double slope = 0;   // the median of their slopes
  // The 95% interval of the slope, from the normal approximation of
  // Kendall's tau (Sen, 1968, with his terms for ties in x and y):
  // bounded where both ends fall among the slopes; too few points leave
  // it open.
  bool bounded = false;
  double low = 0;
  double high = 0;

  // The interval lies wholly on one side of zero.
  bool clear() const { return bounded && (high < 0 || low > 0); }
};

// The fit of y over x, as many of each; no slope where every x is the same.
TheilSenFit theilSen(const std::vector<double> &x,
                     const std::vector<double> &y);

#endif  // TARQUELLON_READER_FIGURES_THEIL_SEN_H_
