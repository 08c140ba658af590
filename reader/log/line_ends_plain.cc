// line_ends_plain.cc: the line ends found with the C library's memchr, for
// a processor the build knows no vector scan for.
#include <cstring>

#include "reader/log/line_ends.h"

uint32_t *findLineEnds(const char *text, uint32_t size, uint32_t *ends) {
  const char *at = text;
  const char *const end = text + size;
  while (at < end) {
    const auto *found = static_cast<const char *>(
        std::memchr(at, '\n', static_cast<size_t>(end - at)));
    if (found == nullptr) break;
    *ends++ = static_cast<uint32_t>(found - text);
    at = found + 1;
  }
  return ends;
}
