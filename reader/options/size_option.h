// size_option.h: reads a SIZE given on the command line.
#ifndef TARQUELLON_READER_OPTIONS_SIZE_OPTION_H_
#define TARQUELLON_READER_OPTIONS_SIZE_OPTION_H_

#include <cstdint>
#include <string>

// The units a SIZE takes, as its errors name them.
extern const char kSizeUnits[];

// Reads text as a number of bytes (B), or of K/KiB, M/MiB, G/GiB or
// T/TiB (powers of 1024, as the report's "Mb" is), with up to nine
// decimals ("1.5G"). The unit is never left out: "200" is refused. A part of a
// byte rounds up; a size above 0 and below one byte
// ("0.5") is refused. False for anything else, or more than 2^64 - 1, with
// what is wrong in *problem ("'1GB': the unit must be ...").
bool parseSize(const std::string &text, uint64_t *bytes,
               std::string *problem = nullptr);

#endif  // TARQUELLON_READER_OPTIONS_SIZE_OPTION_H_
