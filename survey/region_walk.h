// region_walk.h: the report's walk, written once over the queries a platform
// (or a test) answers.
#ifndef TARQUELLON_SURVEY_REGION_WALK_H_
#define TARQUELLON_SURVEY_REGION_WALK_H_

#include <cstddef>
#include <cstdint>

#include "survey/address_space.h"
#include "survey/report_output.h"

// What the platform says of the region that begins at the address asked
// about: the size of the run of pages there whose attributes are all alike,
// and whether that run is free (neither reserved nor committed).
struct RegionAnswer {
  uintptr_t size;
  bool isFree;
};

// Where a report's regions come from: a platform's queries, or a test's
// script. The bounds are taken once per report: the space runs from lowest
// up to, not including, end. regionAt is asked with rising addresses, each
// the base of the region it asks about, and answers false when no answer
// can be had. describeNoAnswer then writes the system's reason into text, a
// NUL-terminated line of at most size bytes; it may be null.
struct RegionSource {
  uintptr_t lowest;
  uintptr_t end;
  void *context;
  bool (*regionAt)(void *context, uintptr_t address, RegionAnswer *answer);
  void (*describeNoAnswer)(void *context, char *text, size_t size);
};

// The most a report writes at once, counted as printed (before Windows
// writes each line end as two bytes): a report of up to this size leaves
// in one write, a larger one in writes that each end at a line's end.
constexpr size_t kReportWriteBytes = 64 * 1024;

// Prints the report over source, and ends a write after its closing line
// (and before a line that would take a write past kReportWriteBytes). Adjacent
// free answers are one free region: a platform may answer a free run in pieces.
// The walk ends early where a region cannot be had, where its size is zero, and
// where its end would wrap past the top of the address type; the free run found
// up to there and the closing line are printed all the same, and the answer is
// false with the reason in notes->message. True when the walk reached the end.
// notes->largestListed is the largest region printed; notes->nearerLimits are
// left empty, for the platform to fill.
bool reportFreeRegions(const RegionSource &source, SurveyNotes *notes);
// The same, written to out in place of standard output.
bool reportFreeRegions(const RegionSource &source, const ReportOutput &out,
                       SurveyNotes *notes);

// Tells of a report printed whole up to address, beyond which the system
// cannot say what the space holds: why, at address, in notes->message.
// Answers false.
bool stopReportShort(uintptr_t address, const char *why, SurveyNotes *notes);

// The report of a space whose regions cannot be had at all (the system
// cannot be asked): the opening and closing lines alone, and why, at
// address, in notes->message. Answers false.
bool reportNoRegions(uintptr_t address, const char *why, SurveyNotes *notes);

#endif  // TARQUELLON_SURVEY_REGION_WALK_H_
