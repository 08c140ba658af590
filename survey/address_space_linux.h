// address_space_linux.h: the pieces of the Linux survey, for its tests.
#ifndef TARQUELLON_SURVEY_ADDRESS_SPACE_LINUX_H_
#define TARQUELLON_SURVEY_ADDRESS_SPACE_LINUX_H_

#include <cstdint>

#include "survey/address_space.h"
#include "survey/maps_reader.h"

// The lowest address a process may map, from the text of the file at
// minAddrPath (vm.mmap_min_addr): rounded up to a page, and at least one
// page, since page 0 is never mapped. A file that is missing or holds no
// number counts as 0.
uintptr_t lowestMappableAddress(const char *minAddrPath, uintptr_t page);

// Prints the report of the space from lowest up to top, as the maps text in
// the file at path lists its mappings.
bool reportFromMapsFile(const char *path, uintptr_t lowest, uintptr_t top,
                        SurveyFault *fault);

// The same, over the maps text that source gives; name names it in the
// fault's message.
bool reportFromMaps(MapsSource source, const char *name, uintptr_t lowest,
                    uintptr_t top, SurveyFault *fault);

// The report of this process's own space, given the page size that
// sysconf answers (addressSpaceCheck passes its answer). A size that is not
// a power of two ends the report before its first region.
bool reportProcessSpace(long pageSize, SurveyFault *fault);

#endif  // TARQUELLON_SURVEY_ADDRESS_SPACE_LINUX_H_
