// plain_region_line.h: a reading of the region line written for clarity,
// not speed, for the tests and the fuzzer to compare parseRegionLine with.
#ifndef TARQUELLON_READER_PLAIN_REGION_LINE_H_
#define TARQUELLON_READER_PLAIN_REGION_LINE_H_

#include <cstddef>

#include "reader/region_line.h"

// What parseRegionLine answers, found one byte at a time.
bool parseRegionLinePlainly(const char *line, size_t size, RegionLine *parsed);

#endif  // TARQUELLON_READER_PLAIN_REGION_LINE_H_
