// line_ends_benchmark.cc: a log's line ends found by one memchr a line and
// by the scan (reader/log/line_ends.h), over one block held in cache as a
// worker holds it after its read, and over the whole log from memory; the
// median of nine runs of each.
// Usage: tarquellon_line_ends_benchmark LOG
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "reader/log/line_ends.h"

namespace {

using Clock = std::chrono::steady_clock;

// Where the lines end in text, summed, with one memchr a line.
size_t byMemchr(const char *text, size_t size) {
  size_t sum = 0;
  const char *at = text;
  const char *const end = text + size;
  while (at < end) {
    const auto *found = static_cast<const char *>(
        std::memchr(at, '\n', static_cast<size_t>(end - at)));
    if (found == nullptr) break;
    sum += static_cast<size_t>(found - text);
    at = found + 1;
  }
  return sum;
}

size_t byScan(const char *text, size_t size) {
  size_t sum = 0;
  LineEnds ends(text, size);
  while (ends.next()) {
    for (size_t i = 0; i < ends.count(); ++i) sum += ends[i];
  }
  return sum;
}

// The median of nine runs of find over text, repeats times, in ms.
template <typename Find>
double medianMs(Find find, const std::vector<char> &text, size_t repeats,
                size_t *sum) {
  std::vector<double> runs;
  for (int run = 0; run < 9; ++run) {
    const Clock::time_point start = Clock::now();
    for (size_t i = 0; i < repeats; ++i) *sum += find(text.data(), text.size());
    runs.push_back(
        std::chrono::duration<double, std::milli>(Clock::now() - start)
            .count());
  }
  std::nth_element(runs.begin(), runs.begin() + 4, runs.end());
  return runs[4];
}

void row(const char *name, const std::vector<char> &text, size_t repeats) {
  size_t memchrSum = 0;
  size_t scanSum = 0;
  const double memchrMs = medianMs(byMemchr, text, repeats, &memchrSum);
  const double scanMs = medianMs(byScan, text, repeats, &scanSum);
  std::printf("%-44s %8.1f %8.1f %7.2f%s\n", name, memchrMs, scanMs,
              scanMs / memchrMs,
              memchrSum == scanSum ? "" : "  (they differ!)");
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s LOG\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<char> log((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
  constexpr size_t kBlock = 256 * 1024;
  if (log.size() < kBlock) {
    std::fprintf(stderr, "%s: a log of %zu bytes at least\n", argv[0], kBlock);
    return 2;
  }
  const std::vector<char> block(log.begin(), log.begin() + kBlock);
  std::printf("%-44s %8s %8s %7s\n", "line ends, ms (median of 9)", "memchr",
              "scan", "ratio");
  row("a block of 256 KiB in cache, as often", block, log.size() / kBlock);
  row("the whole log from memory", log, 1);
  std::printf("(memchr: one a line; scan: line_ends.h, on %zu MB)\n",
              log.size() / 1000000);
  return 0;
}
