// many_mappings_preload.cc: loaded with LD_PRELOAD, gives any program
// TARQUELLON_BENCH_MAPPINGS dense mappings before it starts, so that two
// programs can be timed in processes that hold the same mappings.
#include <cstdlib>

#include "bench/many_mappings.h"

namespace {

__attribute__((constructor)) void makeMappings() {
  const char *count = std::getenv("TARQUELLON_BENCH_MAPPINGS");
  if (count == nullptr) return;
  // Held until the process ends.
  static ManyMappings mappings(std::strtoul(count, nullptr, 10),
                               ManyMappings::dense);
  if (!mappings.ok()) std::abort();
}

}  // namespace
