// plain_region_line_test_util.h: a reading of the region line written for
// clarity, not speed, for the tests and the fuzzer to compare parseRegionLine
// with.
#ifndef TARQUELLON_READER_LOG_PLAIN_REGION_LINE_TEST_UTIL_H_
#define TARQUELLON_READER_LOG_PLAIN_REGION_LINE_TEST_UTIL_H_

#include <cstddef>

#include "reader/log/region_line.h"

// What parseRegionLine answers, found one byte at a time.
bool parseRegionLinePlainly(const char *line, size_t size, RegionLine *parsed);

#endif  // TARQUELLON_READER_LOG_PLAIN_REGION_LINE_TEST_UTIL_H_
