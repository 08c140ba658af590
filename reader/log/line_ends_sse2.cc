// line_ends_sse2.cc: the line ends found 16 bytes at a time with SSE2.
#include <emmintrin.h>

#include "reader/log/line_ends.h"

uint32_t *findLineEnds(const char *text, uint32_t size, uint32_t *ends) {
  const __m128i newline = _mm_set1_epi8('\n');
  uint32_t at = 0;
  for (; size - at >= 16; at += 16) {
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at));
    // Bit i: byte at + i is a line end.
    auto found = static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, newline)));
    while (found != 0) {
      *ends++ = at + static_cast<uint32_t>(__builtin_ctz(found));
      found &= found - 1;
    }
  }
  // The last bytes, fewer than a vector.
  for (; at < size; ++at) {
    if (text[at] == '\n') *ends++ = at;
  }
  return ends;
}
