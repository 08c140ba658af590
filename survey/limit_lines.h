// limit_lines.h: the alert lines that tell the limits beside a report, in
// the words the reader knows, on every system.
#ifndef TARQUELLON_SURVEY_LIMIT_LINES_H_
#define TARQUELLON_SURVEY_LIMIT_LINES_H_

#include <cstddef>
#include <cstdint>

#include "survey/address_space.h"

// Fills notes->nearerLimits in order, one line at a time.
struct LimitLines {
  SurveyNotes *notes;
  size_t count;  // the lines written so far
};

// Starts the lines of notes: every line empty.
LimitLines startLimitLines(SurveyNotes *notes);

// A limit on the bytes that may be mapped: a line where what it leaves is
// less than largestFree, with what it is ("data"), its name ("RLIMIT_DATA")
// and its figures; none where largestFree is 0.
void tellRoomLimit(const char *what, const char *name, uintmax_t limit,
                   uintmax_t left, uintptr_t largestFree, LimitLines *lines);

// A limit whose figures could not be had: what it is, its name, and why
// (the file or call that failed, with its reason).
void tellUnweighedLimit(const char *what, const char *name, const char *why,
                        LimitLines *lines);

// Any other line.
void tellLimitLine(const char *line, LimitLines *lines);

#endif  // TARQUELLON_SURVEY_LIMIT_LINES_H_
