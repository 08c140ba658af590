// user_space_top.cc: the bisection over page probes.
#include "survey/user_space_top.h"

// Bisects between a page taken to fit, known's, and one the probe does not place below, until they
// are adjacent, and answers where the upper one starts, or 0 once a probe answers unknown. vouched
// keeps the end of the highest page found to fit, even then. topStillHolds rechecks such an answer
// with at most two probes.
uintptr_t searchUserSpaceTop(const PageProbe &probe, uintptr_t known,
                             uintptr_t cap, uintptr_t pageSize,
                             uintptr_t *vouched) {
  uintptr_t ignored = 0;
  if (vouched == nullptr) vouched = &ignored;
  // Rounds down to a page, which needs pageSize to be a power of two.
  const uintptr_t mask = ~(pageSize - 1);
  uintptr_t fits = known & mask;
  *vouched = fits + pageSize;
  if (cap - pageSize <= fits) return fits + pageSize;
  uintptr_t beyond = (cap - pageSize) & mask;
  PageFit answer = probe.fits(probe.context, beyond);
  if (answer == PageFit::below) return *vouched = beyond + pageSize;
  // fits fits and beyond does not; narrow them down to adjacent pages.
  while (answer != PageFit::unknown && beyond - fits > pageSize) {
    // Halving the distance avoids overflowing fits + beyond. With the two more than a page apart,
    // middle falls strictly between them, so each pass narrows the range.
    const uintptr_t middle = (fits + (beyond - fits) / 2) & mask;
    answer = probe.fits(probe.context, middle);
    if (answer == PageFit::below) {
      fits = middle;
      *vouched = fits + pageSize;
    } else {
      beyond = middle;
    }
  }
  return answer == PageFit::unknown ? 0 : beyond;
}

bool topStillHolds(const PageProbe &probe, uintptr_t top, uintptr_t cap,
                   uintptr_t pageSize) {
  // Turns away the search's 0 too, and keeps top - pageSize from wrapping.
  if (top < pageSize) return false;
  if (probe.fits(probe.context, top - pageSize) != PageFit::below) {
    return false;
  }
  // At cap or above, the page below is proof enough and no probe is made past it.
  return top >= cap || probe.fits(probe.context, top) == PageFit::beyond;
}
