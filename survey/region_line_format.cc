// region_line_format.cc: the region line's size, words and addresses, each
// written where it goes.
#include "survey/region_line_format.h"

#include "survey/report_digits.h"
#include "survey/report_words.h"

size_t formatRegionLine(uintptr_t start, uintptr_t size,
                        char (&line)[kRegionLineCapacity]) {
  char *out = line;
  *out++ = ' ';
  *out++ = ' ';
  out = putMebibytes(out, size);
  out = putText(out, kRegionMarker);
  out = putAddress(out, start);
  out = putText(out, kRegionTo);
  out = putAddress(out, start + size);
  *out++ = '\n';
  *out = '\0';
  return static_cast<size_t>(out - line);
}
