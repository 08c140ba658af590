// make_runs.cc: writes logs of a CI farm's runs for the reader's tests and
// benchmark, the same bytes for the same arguments on every machine (its
// numbers from a seed of its own, not from awk's or the shell's).
// Usage: make_runs [--farm] START_MIB LOSS_MIB_PER_H RUN_SPREAD REPORT_SPREAD
//                  SEED FILE...
// Each FILE is a run: an hour's reports, one a minute from
// 2026-12-18T10:00:00Z, each with the room starting at START_MIB and lost
// at LOSS_MIB_PER_H, give or take RUN_SPREAD MiB/h from run to run and
// REPORT_SPREAD MiB from report to report (both spread evenly). The Nth
// FILE (from 0) takes the seed SEED + N. With --farm each report also holds
// a region at 0xC0000000 and is followed by a line of the application's.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// xorshift64*: the same numbers for the same seed, on every machine.
struct Random {
  uint64_t state;
  explicit Random(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ULL + 1) {}
  uint64_t next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 2685821657736338717ULL;
  }
  // Evenly in [-spread, spread], in thousandths (whole numbers alone, so
  // that no floating point can differ between machines).
  int64_t withinThousandths(long spread) {
    const auto steps = static_cast<uint64_t>(spread) * 2000 + 1;
    return static_cast<int64_t>(next() % steps) - spread * 1000;
  }
};

bool number(const char *text, long *value) {
  char *end = nullptr;
  *value = std::strtol(text, &end, 10);
  return *text != '\0' && *end == '\0' && *value >= 0;
}

// One run into path; false where it could not be written.
bool writeRun(const char *path, bool farm, long start, long loss,
              long runSpread, long reportSpread, uint64_t seed) {
  // Binary, so that a Windows build writes the same bytes.
  FILE *file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  Random random(seed);
  const int64_t lossThousandths =
      int64_t{loss} * 1000 + random.withinThousandths(runSpread);
  for (int i = 0; i <= 60; ++i) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "2026-12-18T%02d:%02d:00Z", 10 + i / 60,
                  i % 60);
    const int64_t thousandths = int64_t{start} * 1000 -
                                lossThousandths * i / 60 +
                                random.withinThousandths(reportSpread);
    const int64_t mib = thousandths / 1000;
    std::fprintf(file, "%s Checking for free address space...\n", stamp);
    std::fprintf(file,
                 "%s   %" PRId64
                 ".000Mb available from 0x10000000 to 0x%08" PRIX64 "\n",
                 stamp, mib, static_cast<uint64_t>(0x10000000 + mib * 1048576));
    if (farm) {
      std::fprintf(file,
                   "%s   17.000Mb available from 0xC0000000 to 0xC1100000\n",
                   stamp);
    }
    std::fprintf(file, "%s End of address space check\n", stamp);
    if (farm) std::fputs("app: working\n", file);
  }
  return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char **argv) {
  int first = 1;
  const bool farm = argc > 1 && std::strcmp(argv[1], "--farm") == 0;
  if (farm) ++first;
  long values[5];
  if (argc - first < 6) {
    std::fputs(
        "usage: make_runs [--farm] START_MIB LOSS_MIB_PER_H RUN_SPREAD "
        "REPORT_SPREAD SEED FILE...\n",
        stderr);
    return 2;
  }
  for (int i = 0; i < 5; ++i) {
    if (!number(argv[first + i], &values[i])) {
      std::fprintf(stderr, "make_runs: not a whole number: %s\n",
                   argv[first + i]);
      return 2;
    }
  }
  for (int i = first + 5; i < argc; ++i) {
    const auto seed = static_cast<uint64_t>(values[4] + (i - first - 5));
    if (!writeRun(argv[i], farm, values[0], values[1], values[2], values[3],
                  seed)) {
      std::fprintf(stderr, "make_runs: cannot write %s\n", argv[i]);
      return 1;
    }
  }
  return 0;
}
