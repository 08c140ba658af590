// changes.h: what changed in the free regions from one report to the next.
#ifndef TARQUELLON_READER_CHANGES_H_
#define TARQUELLON_READER_CHANGES_H_

#include <string>
#include <vector>

#include "reader/region_line.h"

// One line for each change from before to after (each rising and without
// overlaps): a region gone or new, shrunk or grown at either end and by how
// much, split into several or several joined into one. Regions that
// overlap one another are compared as a group. Empty where nothing changed.
std::vector<std::string> regionChanges(const std::vector<Region> &before,
                                       const std::vector<Region> &after);

#endif  // TARQUELLON_READER_CHANGES_H_
