// size_option.h: reads a SIZE given on the command line.
#ifndef TARQUELLON_READER_SIZE_OPTION_H_
#define TARQUELLON_READER_SIZE_OPTION_H_

#include <cstdint>
#include <string>

// Reads text as a number of bytes, or of K/KiB, M/MiB or G/GiB (powers of
// 1024, as the report's "Mb" is), with up to nine decimals ("1.5G"). A part
// of a byte rounds up. False for anything else, or more than 2^64 - 1.
bool parseSize(const std::string &text, uint64_t *bytes);

#endif  // TARQUELLON_READER_SIZE_OPTION_H_
