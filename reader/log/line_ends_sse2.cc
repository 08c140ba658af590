// line_ends_sse2.cc: the line ends found 64 bytes at a time with SSE2.
#include <emmintrin.h>

#include "reader/log/line_ends.h"

namespace {

// Bit i: text[at + i] is a line end, for i below 16.
uint64_t lineEndBits(const char *text, uint32_t at, __m128i newline) {
  const __m128i bytes =
      _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at));
  return static_cast<uint32_t>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, newline)));
}

uint32_t *writeEnds(uint32_t at, uint64_t found, uint32_t *ends) {
  while (found != 0) {
    *ends++ = at + static_cast<uint32_t>(__builtin_ctzll(found));
    found &= found - 1;
  }
  return ends;
}

}  // namespace

uint32_t *findLineEnds(const char *text, uint32_t size, uint32_t *ends) {
  const __m128i newline = _mm_set1_epi8('\n');
  uint32_t at = 0;
  // Four vectors a step, their bits in one word: a log's lines are about
  // as long as a step, so most steps hold one line end or none.
  for (; size - at >= 64; at += 64) {
    const uint64_t found = lineEndBits(text, at, newline) |
                           lineEndBits(text, at + 16, newline) << 16 |
                           lineEndBits(text, at + 32, newline) << 32 |
                           lineEndBits(text, at + 48, newline) << 48;
    ends = writeEnds(at, found, ends);
  }
  for (; size - at >= 16; at += 16) {
    ends = writeEnds(at, lineEndBits(text, at, newline), ends);
  }
  // The last bytes, fewer than a vector.
  for (; at < size; ++at) {
    if (text[at] == '\n') *ends++ = at;
  }
  return ends;
}
