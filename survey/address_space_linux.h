// address_space_linux.h: the pieces of the Linux survey, for its tests: the
// lowest address, and the reports over a maps text and over this process's
// own space.
#ifndef TARQUELLON_SURVEY_ADDRESS_SPACE_LINUX_H_
#define TARQUELLON_SURVEY_ADDRESS_SPACE_LINUX_H_

#include <cstddef>
#include <cstdint>

#include "survey/address_space.h"
#include "survey/maps_reader.h"
#include "survey/nearer_limits_linux.h"
#include "survey/user_space_top_linux.h"

// The lowest address a process may map, from the text of the file at
// minAddrPath (vm.mmap_min_addr): rounded up to a page, and at least one
// page, since page 0 is never mapped. A file that is missing or holds no
// number counts as 0. A number past the last page leaves the last page,
// above which nothing can be listed.
uintptr_t lowestMappableAddress(const char *minAddrPath, uintptr_t page);

// Prints the report of the space from lowest up to top, as the maps text in
// the file at path lists its mappings. limits, where not null, receives
// the mappings the text listed.
bool reportFromMapsFile(const char *path, uintptr_t lowest, uintptr_t top,
                        SurveyNotes *notes, MappingLimits *limits = nullptr);

// The same, over the maps text that source gives; name names it in the
// fault's message.
bool reportFromMaps(MapsSource source, const char *name, uintptr_t lowest,
                    uintptr_t top, SurveyNotes *notes,
                    MappingLimits *limits = nullptr);

// The top the report of this process's space walks up to, given what the
// kernel answered: its top, where it could be asked; else the highest page
// known to lie below it: the end of the highest mapping below the cap in
// the maps text at mapsPath, or the room the probes vouched for, whichever
// is higher.
uintptr_t walkTop(const AskedTop &asked, const char *mapsPath);

// The report of this process's own space, given the page size that
// sysconf answers (addressSpaceCheck passes its answer) and the files that
// give the limits' figures. A page size that is not a power of two ends the
// report before its first region. The top one report finds is kept for the
// next in known (by default the process's own, which every report shares);
// a test that must see a first report's probe passes a fresh one.
bool reportProcessSpace(long pageSize, SurveyNotes *notes,
                        const LimitFiles &limitFiles = kProcessLimitFiles,
                        KnownTop *known = nullptr);

#endif  // TARQUELLON_SURVEY_ADDRESS_SPACE_LINUX_H_
