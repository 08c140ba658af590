// line_ends_neon.cc: the line ends found 16 bytes at a time with NEON.
#include <arm_neon.h>

#include "reader/log/line_ends.h"

uint32_t *findLineEnds(const char *text, uint32_t size, uint32_t *ends) {
  const uint8x16_t newline = vdupq_n_u8('\n');
  uint32_t at = 0;
  for (; size - at >= 16; at += 16) {
    const uint8x16_t equal = vceqq_u8(
        vld1q_u8(reinterpret_cast<const uint8_t *>(text + at)), newline);
    // Four bits a byte, narrowed from each byte's eight; one kept of the
    // four, so that bit 4 * i + 3: byte at + i is a line end.
    uint64_t found =
        vget_lane_u64(
            vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(equal), 4)),
            0) &
        0x8888888888888888u;
    while (found != 0) {
      *ends++ = at + static_cast<uint32_t>(__builtin_ctzll(found) >> 2);
      found &= found - 1;
    }
  }
  // The last bytes, fewer than a vector.
  for (; at < size; ++at) {
    if (text[at] == '\n') *ends++ = at;
  }
  return ends;
}
