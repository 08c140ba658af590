// make_read_log.cc: writes a log shaped like the ones users keep, for the
// reader's benchmark: many reports of 3 to 14 regions, from 32- and 64-bit
// processes, some with a timestamp on every line, some with CR LF line ends,
// and the application's own lines between them.
// Usage: make_read_log MEGABYTES [SEED] > log
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// xorshift64*: the same log for the same seed, on every machine.
struct Random {
  uint64_t state;
  uint64_t next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 2685821657736338717ULL;
  }
  uint64_t below(uint64_t bound) { return next() % bound; }
  bool chance(unsigned percent) { return below(100) < percent; }
};

constexpr uint64_t kPage = 4096;
constexpr uint64_t kSixteenMiB = 16 << 20;

struct Style {
  bool stamped;
  bool crlf;
  bool wide;  // a 64-bit process
};

void line(const Style &style, uint64_t clock, const char *text) {
  if (style.stamped) {
    std::printf("2026-12-18T%02" PRIu64 ":%02" PRIu64 ":%02" PRIu64 "Z ",
                clock / 3600 % 24, clock / 60 % 60, clock % 60);
  }
  std::fputs(text, stdout);
  std::fputs(style.crlf ? "\r\n" : "\n", stdout);
}

// One report; answers the bytes it wrote, near enough.
size_t report(Random *random, uint64_t clock) {
  const Style style{random->chance(30), random->chance(30), random->chance(50)};
  const uint64_t top = style.wide ? 0x7ffffffff000ULL : 0xffffe000ULL;
  const auto regions = static_cast<unsigned>(3 + random->below(12));
  line(style, clock, "Checking for free address space...");
  size_t bytes = 40;
  // Regions spread over the space, rising, each over 16 MiB.
  const uint64_t share = top / (regions + 1) & ~(kPage - 1);
  uint64_t at = kPage * (1 + random->below(256));
  for (unsigned i = 0; i < regions; ++i) {
    const uint64_t room = share - kSixteenMiB - 32 * kPage;
    const uint64_t size =
        kSixteenMiB + kPage + random->below(room / kPage) * kPage;
    char text[128];
    std::snprintf(text, sizeof text,
                  "  %.3fMb available from 0x%08" PRIX64 " to 0x%08" PRIX64,
                  static_cast<double>(size) * 9.5367431640625e-07, at,
                  at + size);
    line(style, clock, text);
    bytes += 60;
    at += share;
  }
  line(style, clock, "End of address space check");
  return bytes + 30;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_read_log MEGABYTES [SEED]\n");
    return 2;
  }
  const uint64_t wanted = std::strtoull(argv[1], nullptr, 10) * 1000000;
  Random random{argc > 2 ? std::strtoull(argv[2], nullptr, 10) | 1
                         : 88172645463325252ULL};
  static char buffer[1 << 20];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  uint64_t written = 0;
  for (uint64_t clock = 0; written < wanted; ++clock) {
    written += report(&random, clock);
    if (random.chance(10)) {
      std::fputs("worker 3: 1000 items done, queue empty\n", stdout);
      written += 40;
    }
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
