// whole_number.h: a whole decimal number from a command line or the
// environment, bounded, for both programs.
#ifndef TARQUELLON_COMMAND_LINE_WHOLE_NUMBER_H_
#define TARQUELLON_COMMAND_LINE_WHOLE_NUMBER_H_

#include <cstdint>

// Digits alone (no sign, space or other byte), from 0 to most; *value is
// set only where they are. Takes no heap memory: the host parses its
// options with none to spare.
bool parseWholeNumber(const char *text, uint64_t most, uint64_t *value);

#endif  // TARQUELLON_COMMAND_LINE_WHOLE_NUMBER_H_
