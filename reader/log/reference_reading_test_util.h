// reference_reading_test_util.h: a whole log read the plain, slow way, for the
// tests and the fuzzer to check the reader's verdict against.
#ifndef TARQUELLON_READER_LOG_REFERENCE_READING_TEST_UTIL_H_
#define TARQUELLON_READER_LOG_REFERENCE_READING_TEST_UTIL_H_

#include <cstdint>
#include <string>

// What the plain reading finds of a log.
enum class ReferenceVerdict {
  noClaim,  // a line it does not judge (an alert of a limit, a line with
            // the words of two kinds, a long line): it says nothing
  passes,   // every report whole and at or above the threshold (or none)
  fails,    // a report damaged, cut off, stopped short, whose opening is
            // lost, or below the threshold
};

// Reads log line by line: the words of the opening, closing and region
// lines and of the stops-short alert, each region line read plainly, the
// largest block of each report against threshold (0: none).
ReferenceVerdict readReference(const std::string &log, uint64_t threshold);

// Whether a trend gate of ratePerReport bytes a report could pass log by the
// plain reading: where it reads every report whole (readReference), the
// reports without a time, a series for each writer ("pid=" and its digits,
// first found in each label's first 256 bytes, where byWriter; else one
// series), each numbered as read. A series of fewer than five reports, or
// whose median slope between pairs of its reports loses faster than the
// rate (which its interval then reaches past), cannot pass. *claims is
// false where the plain reading says nothing: a report not whole, a label
// with a digit but its writer's (it may be a time), more than 64 writers or
// 1,000 reports.
bool referenceTrendMayPass(const std::string &log, double ratePerReport,
                           bool byWriter, bool *claims);

#endif  // TARQUELLON_READER_LOG_REFERENCE_READING_TEST_UTIL_H_
