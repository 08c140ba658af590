// region_walk_test.cc: the report's walk over a scripted address space.
#include "survey/region_walk.h"

#include <cstdint>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/stdout_capture.h"

namespace {

constexpr uintptr_t kMiB = 0x100000;
constexpr uintptr_t kPage = 0x1000;

// One scripted answer; ok false means no answer can be had.
struct Scripted {
  uintptr_t size;
  bool isFree;
  bool ok = true;
};

struct Script {
  std::vector<Scripted> answers;
  std::vector<uintptr_t> asked;
};

bool scriptedRegionAt(void *context, uintptr_t address, RegionAnswer *answer) {
  auto *script = static_cast<Script *>(context);
  const size_t index = script->asked.size();
  script->asked.push_back(address);
  if (index >= script->answers.size() || !script->answers[index].ok) {
    return false;
  }
  *answer =
      RegionAnswer{script->answers[index].size, script->answers[index].isFree};
  return true;
}

const char kOpening[] = "Checking for free address space...\n";
const char kClosing[] = "End of address space check\n";

struct WalkCase {
  const char *name;
  uintptr_t lowest;
  uintptr_t highest;
  std::vector<Scripted> answers;
  std::string lines;  // between the opening and closing lines
  size_t queries;
};

TEST(RegionWalk, PrintsFreeRegionsAboveSixteenMebibytes) {
  const uintptr_t top32 = 0x7fffffff;
  const std::vector<WalkCase> cases = {
      {"exactly 16 MiB is not listed, one page more is",
       0x10000,
       top32,
       {{16 * kMiB, true}, {16 * kMiB + kPage, true}, {0, true, false}},
       "  16.004Mb available from 0x01010000 to 0x02011000\n",
       3},
      {"reserved and committed regions are never listed",
       0x10000,
       top32,
       {{0x40000000, false}, {0x3fff0000, false}},
       "",
       2},
      {"no big free region gives just the two lines",
       0x10000,
       top32,
       {{kPage, true}, {16 * kMiB, true}, {0x80000000 - 0x1011000, false}},
       "",
       3},
      {"lowest equal to highest asks nothing", 0x10000, 0x10000, {}, "", 0},
      {"lowest above highest asks nothing", 0x20000, 0x10000, {}, "", 0},
      {"low addresses pad to eight upper-case digits",
       0x1000,
       top32,
       {{0xabc0000 - 0x1000, true}, {0x10000, false}, {0, true, false}},
       "  171.746Mb available from 0x00001000 to 0x0ABC0000\n",
       3},
      {"the end is the first byte after; lines rise with the walk",
       0x10000,
       top32,
       {{40 * kMiB, true}, {kPage, false}, {17 * kMiB, true}, {0, true, false}},
       "  40.000Mb available from 0x00010000 to 0x02810000\n"
       "  17.000Mb available from 0x02811000 to 0x03911000\n",
       4},
      {"the size is not clipped at the highest address",
       0x10000,
       0x2000000,
       {{64 * kMiB, true}},
       "  64.000Mb available from 0x00010000 to 0x04010000\n",
       1},
      {"a zero-size answer ends the walk",
       0x10000,
       top32,
       {{20 * kMiB, true}, {0, true}, {20 * kMiB, true}},
       "  20.000Mb available from 0x00010000 to 0x01410000\n",
       2},
      {"a failed answer ends the walk",
       0x10000,
       top32,
       {{kPage, false}, {0, true, false}, {20 * kMiB, true}},
       "",
       2},
      {"an answer that wraps past the top ends the walk unprinted",
       UINTPTR_MAX - 64 * kMiB + 1,
       UINTPTR_MAX,
       {{128 * kMiB, true}, {20 * kMiB, true}},
       "",
       1},
      {"an answer that ends exactly at the top of the address type ends it",
       UINTPTR_MAX - 64 * kMiB + 1,
       UINTPTR_MAX,
       {{64 * kMiB, true}},
       "",
       1},
  };
  for (const WalkCase &c : cases) {
    SCOPED_TRACE(c.name);
    Script script{c.answers, {}};
    const AddressSpace space{c.lowest, c.highest, &script, scriptedRegionAt};
    const std::string report =
        captureStdout([&space] { reportFreeRegions(space); });
    EXPECT_EQ(report, kOpening + c.lines + kClosing);
    EXPECT_EQ(script.asked.size(), c.queries);
    if (!script.asked.empty()) {
      EXPECT_EQ(script.asked.front(), c.lowest);
    }
  }
}

TEST(RegionWalk, PrintsAddressesAboveFourGibibytesInFull) {
  if (sizeof(uintptr_t) < 8) GTEST_SKIP() << "32-bit addresses";
  const uintptr_t high = static_cast<uintptr_t>(0x7ff123450000ULL);
  Script script{{{32 * kMiB, true}, {0, true, false}}, {}};
  const AddressSpace space{high, static_cast<uintptr_t>(0x7fffffffefffULL),
                           &script, scriptedRegionAt};
  const std::string report =
      captureStdout([&space] { reportFreeRegions(space); });
  EXPECT_EQ(report, std::string(kOpening) +
                        "  32.000Mb available from 0x7FF123450000 to "
                        "0x7FF125450000\n" +
                        kClosing);
}

}  // namespace
