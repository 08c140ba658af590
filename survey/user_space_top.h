// user_space_top.h: finds the top of the user address space this process's
// mmap may use, by asking the kernel rather than trusting a constant.
#ifndef TARQUELLON_SURVEY_USER_SPACE_TOP_H_
#define TARQUELLON_SURVEY_USER_SPACE_TOP_H_

#include <cstdint>

// What a probe says of a page: below the top, at or above it, or nothing,
// where the system refused the question or gave an answer that means
// neither.
enum class PageFit { below, beyond, unknown };

// Says whether the page at a page-aligned address lies inside the range
// this process may map. Answers must be monotone: every page below the top
// fits, no page at or above it does.
struct PageProbe {
  void *context;
  PageFit (*fits)(void *context, uintptr_t page);
};

// The first byte past the highest page that fits, searched between known
// (a page that fits) and cap (the first byte past the most the search will
// grant). Asks about cap's last page first, so that a process whose space
// reaches the cap costs one question; else bisects, about 35 questions for
// a 47-bit space. 0, with no question asked after it, where a probe answers
// unknown: one answer missing leaves the top anywhere between the pages
// known. *vouched, where given, is the first byte past the highest page
// known to fit: the top where it is found.
uintptr_t searchUserSpaceTop(const PageProbe &probe, uintptr_t known,
                             uintptr_t cap, uintptr_t pageSize,
                             uintptr_t *vouched = nullptr);

// Whether top (page-aligned, at most cap) is still the top that probe
// answers: its last page fits, and the page at top, where top is below cap,
// does not. One or two questions, where a search may take 35; false where
// a probe answers unknown.
bool topStillHolds(const PageProbe &probe, uintptr_t top, uintptr_t cap,
                   uintptr_t pageSize);

#endif  // TARQUELLON_SURVEY_USER_SPACE_TOP_H_
