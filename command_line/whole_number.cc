// whole_number.cc: digits, checked against the bound before each one.
#include "command_line/whole_number.h"

bool parseWholeNumber(const char *text, uint64_t most, uint64_t *value) {
  if (text == nullptr || *text == '\0') return false;
  uint64_t result = 0;
  for (const char *c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return false;
    const auto digit = static_cast<uint64_t>(*c - '0');
    // Checked before multiplying, so result cannot overflow. With most 255 and result 25, a 5
    // passes (250 / 10 is 25) and a 6 fails (249 / 10 is 24).
    if (digit > most || result > (most - digit) / 10) return false;
    result = result * 10 + digit;
  }
  *value = result;
  return true;
}
