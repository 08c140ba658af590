// maps_regions_test.cc: region answers from maps fixtures.
#include "survey/maps_regions.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "survey/maps_test_util.h"

namespace {

// One answer as the walk sees it; ok false where none could be had.
struct Answer {
  uintptr_t size;
  bool isFree;
  bool ok;
  bool operator==(const Answer &other) const {
    return ok == other.ok &&
           (!ok || (size == other.size && isFree == other.isFree));
  }
};

void PrintTo(const Answer &answer, std::ostream *out) {
  if (!answer.ok) {
    *out << "no answer";
  } else {
    *out << std::hex << "0x" << answer.size
         << (answer.isFree ? " free" : " used");
  }
}

// Asks from lowest upward, as the walk does, until an answer fails or the
// cursor reaches top.
std::vector<Answer> walk(const std::string &text, uintptr_t lowest,
                         uintptr_t top, bool sourceFails = false) {
  MemoryMaps maps{text.data(), sourceFails ? 0 : text.size(), 0};
  maps.failAt = sourceFails ? 0 : SIZE_MAX;
  char buffer[8];
  MapsRegions regions{};
  mapsRegionsInit(&regions, memoryMapsSource(&maps), buffer, sizeof buffer,
                  top);
  std::vector<Answer> answers;
  for (uintptr_t cursor = lowest; answers.size() < 20;) {
    RegionAnswer region{};
    const bool ok = mapsRegionAt(&regions, cursor, &region);
    answers.push_back(Answer{region.size, region.isFree, ok});
    if (!ok || cursor >= top) break;
    cursor += region.size;
  }
  return answers;
}

TEST(MapsRegions, AnswersMappingsAndTheGapsBetweenThem) {
  struct Case {
    const char *name;
    std::string text;
    uintptr_t lowest;
    bool sourceFails;
    std::vector<Answer> answers;
  };
  const uintptr_t top = 0x100000;
  const Answer none{0, false, false};
  const std::vector<Case> cases = {
      {"gaps before, between and after mappings",
       "10000-20000 r\n30000-40000 r /a b (deleted)\n",
       0x1000,
       false,
       {{0xf000, true, true},
        {0x10000, false, true},
        {0x10000, true, true},
        {0x10000, false, true},
        {0xc0000, true, true},
        none}},
      {"adjacent mappings are separate regions",
       "10000-20000 r\n20000-30000 w\n",
       0x10000,
       false,
       {{0x10000, false, true},
        {0x10000, false, true},
        {0xd0000, true, true},
        none}},
      {"mappings at or above the top are not part of it",
       "10000-20000 r\n100000-101000 r [vsyscall]\n",
       0x10000,
       false,
       {{0x10000, false, true}, {0xe0000, true, true}, none}},
      {"a mapping that holds the lowest address",
       "1000-20000 r\n",
       0x10000,
       false,
       {{0x10000, false, true}, {0xe0000, true, true}, none}},
      // A process always has mappings of its own: text that lists none
      // is not its maps (qemu-user gives it where /proc is hidden).
      {"no mappings at all", "", 0x10000, false, {none}},
      {"none below the top",
       "100000-101000 r [vsyscall]\n",
       0x10000,
       false,
       {none}},
      {"a malformed line ends it where it is needed",
       "10000-20000 r\nnot a mapping\n",
       0x10000,
       false,
       {{0x10000, false, true}, none}},
      {"a source that cannot be read", "", 0x10000, true, {none}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(walk(c.text, c.lowest, top, c.sourceFails), c.answers);
  }
}

}  // namespace
