// report_words.h: the report's fixed words and figures, and those of the
// host's alerts about it, for the module that prints them and the reader
// that reads them.
#ifndef TARQUELLON_SURVEY_REPORT_WORDS_H_
#define TARQUELLON_SURVEY_REPORT_WORDS_H_

#include <cstdint>

// The lines that open and close every report.
constexpr char kOpeningWords[] = "Checking for free address space...";
constexpr char kClosingWords[] = "End of address space check";

// A region line: "  %.3fMb available from 0x%08lX to 0x%08lX". What it
// holds between its size and its first address, and between its two
// addresses.
constexpr char kRegionMarker[] = "Mb available from ";
constexpr char kRegionTo[] = " to ";

// Free regions strictly larger than this are listed.
constexpr uint64_t kListedRegionThreshold = 0x1000000;

// 2^-20: multiplying by it divides a byte count by 1,048,576 exactly, as
// the report's sizes in "Mb" are made.
constexpr double kBytesToMebibytes = 9.5367431640625e-07;

// The alert of a report that ends early: these words, the address, ": " and
// the reason.
constexpr char kStopsShortWords[] =
    "The free address-space report stops short at";

// The alert of a limit that fails an allocation before the largest free
// region runs out, one line for each limit (earlier reports joined several
// on one line with "; "). A limit on the bytes that may be mapped: what it
// is, its name, its value, what it leaves, and the largest free region
// listed.
constexpr char kRoomLimitFormat[] =
    "The %s limit (%s, %.3fMb) leaves %.3fMb to map, less than the largest "
    "free region (%.3fMb)";
// A limit on the count of mappings: in use, allowed, its name, left.
constexpr char kMappingLimitFormat[] =
    "%ju of the %ju mappings that %s allows are in use, %ju left";
// A limit whose figures could not be had: what it is, its name, and why
// (the file that could not be read, or the call that failed).
constexpr char kUnweighedLimitFormat[] =
    "The %s limit (%s) is left unweighed: %s";
// A 32-bit Windows program without the large-address-aware flag, on 64-bit
// Windows, once in a process.
constexpr char kLargeAddressAwareWords[] =
    "This 32-bit program lacks the large-address-aware flag "
    "(IMAGE_FILE_LARGE_ADDRESS_AWARE): with it, 64-bit Windows would give it "
    "4 GiB of address space where it has 2 GiB";

#endif  // TARQUELLON_SURVEY_REPORT_WORDS_H_
