// report_figures.cc: totals, the largest block, and what limits leave.
#include "reader/figures/report_figures.h"

#include <algorithm>

// Works out the figures of one report, then writes its fragmentation as text. figuresOf sets
// everything but the time, bounding what can be mapped and what fits by whichever limits are
// present. appendFragmentation has putFragmentation fill a five-byte buffer, then appends only the
// bytes written, so a total of 0 adds nothing.
ReportFigures figuresOf(const LogReport &report, uint64_t fitsSize) {
  ReportFigures figures;
  figures.total = report.total();
  figures.largest = report.largest();
  figures.largestSize =
      figures.largest == nullptr ? 0 : figures.largest->size();
  const NearerLimits &limits = report.limits;
  figures.mappable = limits.room
                         ? std::min(figures.largestSize, limits.roomLeft)
                         : figures.largestSize;
  if (fitsSize != 0) {
    uint64_t fits = 0;
    // Rounded down region by region: two regions of 150 fit two blocks of 100, not three.
    for (const Region &region : report.regions)
      fits += region.size() / fitsSize;
    if (limits.room) fits = std::min(fits, limits.roomLeft / fitsSize);
    if (limits.mappings) fits = std::min(fits, limits.mappingsLeft);
    figures.fits = fits;
  }
  return figures;
}

char *putFragmentation(char *at, const ReportFigures &figures) {
  if (figures.total == 0) return at;
  const double share =
      static_cast<double>(figures.total - figures.largestSize) /
      static_cast<double>(figures.total);
  // To the nearest thousandth: total 1000 and largest 250 give 750, written 0.750.
  const auto thousandths = static_cast<unsigned>(share * 1000 + 0.5);
  at[0] = static_cast<char>('0' + thousandths / 1000);
  at[1] = '.';
  at[2] = static_cast<char>('0' + thousandths / 100 % 10);
  at[3] = static_cast<char>('0' + thousandths / 10 % 10);
  at[4] = static_cast<char>('0' + thousandths % 10);
  return at + 5;
}

void appendFragmentation(std::string *out, const ReportFigures &figures) {
  char text[5];
  out->append(text,
              static_cast<size_t>(putFragmentation(text, figures) - text));
}
