// limit_alert_test.cc: the nearer limits read back from the module's own
// words, and lines that only look like them.
#include "reader/log/limit_alert.h"

#include <cstdio>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "survey/report_words.h"

namespace {

// Checks what readNearerLimits takes from lines printed with the module's own formats, and that it
// takes nothing from near misses written by hand. Using the shared formats means that a change of
// wording the reader does not follow fails here. Each case starts with a fresh NearerLimits,
// because the reader adds to what it is given.
std::string roomLimit(const char *what, const char *name, double left) {
  char text[512];
  // The limit's own figure stays the same throughout, as the reader takes only the name and what
  // is left.
  std::snprintf(text, sizeof text, kRoomLimitFormat, what, name, 195.312, left,
                1024.0);
  return text;
}

std::string mappingLimit(uintmax_t used, uintmax_t most, uintmax_t left) {
  char text[512];
  // Of the three counts only left reaches the result; the reader passes over used and most.
  std::snprintf(text, sizeof text, kMappingLimitFormat, used, most,
                "vm.max_map_count", left);
  return text;
}

TEST(NearerLimits, ReadsWhatTheModuleWrites) {
  struct Case {
    std::string name;
    std::string line;
    std::string names;     // "": no limit read
    uint64_t roomLeft;     // 0 where no room limit
    // Signed, so that -1 can mark no limit; the 19-digit case is the largest value it holds.
    int64_t mappingsLeft;  // -1 where no mapping limit
  };
  // 189.676 reads back as 189 * 1048576 + 676 * 1048576 / 1000, rounded down: 198180864 + 708837 =
  // 198889701 bytes.
  const std::string as = roomLimit("address-space", "RLIMIT_AS", 189.676);
  // Printed as 97.500, which gives 101711872 + 524288 = 102236160 bytes, less than the
  // address-space limit leaves, so it wins where both are told.
  const std::string data = roomLimit("data", "RLIMIT_DATA", 97.5);
  const std::string maps = mappingLimit(61435, 65530, 4095);
  char unweighed[512];
  // This line names a limit too, but a name without a figure for what is left must not count as
  // one.
  std::snprintf(unweighed, sizeof unweighed, kUnweighedLimitFormat, "mappings",
                "vm.max_map_count",
                "cannot read /proc/sys/vm/max_map_count: Permission denied");
  // The near misses each break one rule: exactly three digits after a point, a name that is not
  // empty, a count of 1 to 19 digits. Any 19-digit count fits in 64 bits, while one of 20 digits
  // may not.
  const std::vector<Case> cases = {
      {"the address-space limit, after the host's prefix",
       "tarquellon: alert: " + as, "RLIMIT_AS", 198889701, -1},
      {"the mapping count", "host: alert: " + maps, "vm.max_map_count", 0,
       4095},
      {"both, joined", as + "; " + maps, "RLIMIT_AS, vm.max_map_count",
       198889701, 4095},
      {"a limit added later: the least room wins", as + "; " + data,
       "RLIMIT_AS, RLIMIT_DATA", 102236160, -1},
      {"nothing left", roomLimit("address-space", "RLIMIT_AS", 0), "RLIMIT_AS",
       0, -1},
      {"Windows' commit left", roomLimit("commit", "system commit limit", 97.5),
       "system commit limit", 102236160, -1},
      {"a job object's limit",
       roomLimit("commit", "JOB_OBJECT_LIMIT_PROCESS_MEMORY", 97.5),
       "JOB_OBJECT_LIMIT_PROCESS_MEMORY", 102236160, -1},
      {"strict overcommit", roomLimit("commit", "CommitLimit", 97.5),
       "CommitLimit", 102236160, -1},
      {"a limit left unweighed", unweighed, "", 0, -1},
      {"the large-address-aware flag", kLargeAddressAwareWords, "", 0, -1},
      {"an application's own words", "the cache leaves 12Mb to map", "", 0, -1},
      {"a figure that is not the module's",
       "The address-space limit (RLIMIT_AS, 195.312Mb) leaves 1.5Mb to map", "",
       0, -1},
      {"a comma for the point",
       "The address-space limit (RLIMIT_AS, 195,312Mb) leaves 189,676Mb to map",
       "", 0, -1},
      {"no name", "The address-space limit (, 1.000Mb) leaves 1.000Mb to map",
       "", 0, -1},
      {"a count that is not one",
       "1 of the 2 mappings that vm.max_map_count allows are in use, x left",
       "", 0, -1},
      {"a count of 19 digits", mappingLimit(1, 2, 9223372036854775807u),
       "vm.max_map_count", 0, 9223372036854775807},
      {"a count of 20 digits",
       "1 of the 2 mappings that vm.max_map_count allows are in use, "
       "10000000000000000000 left",
       "", 0, -1},
      {"no mapping limit's name",
       "1 of the 2 mappings that  allows are in use, 1 left", "", 0, -1},
      {"no count",
       "1 of the 2 mappings that vm.max_map_count allows are in "
       "use,  left",
       "", 0, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    NearerLimits limits;
    EXPECT_EQ(readNearerLimits(c.line, &limits), !c.names.empty());
    EXPECT_EQ(limits.names, c.names);
    // A roomLeft of 0 stands both for no room limit and for a limit with nothing left, so the
    // latter case is told apart by its name; renaming it breaks this check.
    EXPECT_EQ(limits.room, c.roomLeft != 0 || c.name == "nothing left");
    EXPECT_EQ(limits.roomLeft, c.roomLeft);
    EXPECT_EQ(limits.mappings, c.mappingsLeft >= 0);
    // Without this test -1 would be cast to the largest uint64_t and compared with a count that
    // was not read.
    if (c.mappingsLeft >= 0) {
      EXPECT_EQ(limits.mappingsLeft, static_cast<uint64_t>(c.mappingsLeft));
    }
  }
}

}  // namespace
