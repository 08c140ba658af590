// region_line_fuzzer.cc: the region line's fast reading against the plain
// one, on arbitrary bytes: both must agree on every line, to the figure.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "reader/log/plain_region_line_test_util.h"
#include "reader/log/region_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const auto *line = reinterpret_cast<const char *>(data);
  RegionLine fast{};
  RegionLine plain{};
  const bool fastParses = parseRegionLine(line, size, &fast);
  if (fastParses != parseRegionLinePlainly(line, size, &plain)) std::abort();
  if (fastParses &&
      (fast.milliMebibytes != plain.milliMebibytes ||
       !(fast.region == plain.region) || fast.prefixSize != plain.prefixSize)) {
    std::abort();
  }
  return 0;
}
