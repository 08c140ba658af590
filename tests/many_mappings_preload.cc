// many_mappings_preload.cc: loaded with LD_PRELOAD, gives any program
// TARQUELLON_MAPPINGS mappings before it starts, dense, or sparse where
// TARQUELLON_MAPPINGS_LAYOUT is "sparse" (each followed by a free region
// of 17 MiB, which the report lists): so that two programs can be timed in
// processes that hold the same mappings, and a report made as long as a
// test needs.
#include <cstdlib>
#include <cstring>

#include "tests/many_mappings.h"

namespace {

__attribute__((constructor)) void makeMappings() {
  const char *count = std::getenv("TARQUELLON_MAPPINGS");
  if (count == nullptr) return;
  const char *layout = std::getenv("TARQUELLON_MAPPINGS_LAYOUT");
  const bool sparse = layout != nullptr && std::strcmp(layout, "sparse") == 0;
  // Held until the process ends.
  static ManyMappings mappings(
      std::strtoul(count, nullptr, 10),
      sparse ? ManyMappings::sparse : ManyMappings::dense);
  if (!mappings.ok()) std::abort();
}

}  // namespace
