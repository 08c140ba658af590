// address_space.h: the free address-space report of the module's own process.
#ifndef TARQUELLON_SURVEY_ADDRESS_SPACE_H_
#define TARQUELLON_SURVEY_ADDRESS_SPACE_H_

#include <cstddef>
#include <cstdint>

// The longest line a report has to tell beside its own lines, with its NUL.
constexpr size_t kSurveyMessageSize = 512;
// The most lines written of the limits beside a report.
constexpr size_t kMostNearerLimits = 4;

// What a report tells the user beside its lines, each as one line.
struct SurveyNotes {
  // Why the report is not whole: what failed and the system's reason.
  char message[kSurveyMessageSize];
  // A line for each limit of the system's that will fail an allocation
  // before the largest free region listed runs out, with its figures, and
  // for each that could not be weighed, with why; on Windows also the
  // large-address-aware flag's line. The lines after the last are empty.
  char nearerLimits[kMostNearerLimits][kSurveyMessageSize];
  // The size of the largest free region listed; 0 when none is.
  uintptr_t largestListed;
  // Where the lowest address to map could not be read, a line that says so
  // and where the report starts instead; else empty.
  char lowestNote[kSurveyMessageSize];
  // Where the report was written to the log without holding it (the lock
  // could not be had, or another process held it too long), a line that
  // says so, the first time in a process; else empty.
  char outputNote[kSurveyMessageSize];
};

// Writes to standard output, with printf, every free region of this
// process's application address space larger than 16 MiB, between the lines
// "Checking for free address space..." and "End of address space check".
// Answers true when the walk covered the whole space. Where it ended early,
// the report holds the regions found up to there, still between the two
// lines, and the answer is false with the reason in notes->message.
// Allocates no heap memory and reads none of the memory it describes.
//
// What the report is: the free space the system answers for, where the
// system answers it. On Linux the space is this process's own, up to the
// top its mmap may use (asked of the kernel on every report; where a
// sandbox lets no way of asking through, up to the highest address known
// to lie below it, and the report stops short there); an address-space
// limit (RLIMIT_AS), a data limit (RLIMIT_DATA), strict overcommit's commit
// limit (CommitLimit) or the count of mappings (vm.max_map_count) can fail
// an allocation sooner, and that is reported in notes->nearerLimits. On
// Windows a reservation starts on a 64 KiB boundary, so up to 60 KiB at a
// region's start cannot be reserved, and the commit left to the process
// (the system's, or a job object's) can fail an allocation sooner, reported in
// notes->nearerLimits. While the process changes as it is surveyed, a
// listed region may be smaller than the free run it belongs to, never
// larger.
//
// For one caller at a time: the Linux survey reads through one static
// buffer, so two threads reporting at once would corrupt each other's
// report. The host makes its calls into the module one at a time.
bool addressSpaceCheck(SurveyNotes *notes);

#endif  // TARQUELLON_SURVEY_ADDRESS_SPACE_H_
