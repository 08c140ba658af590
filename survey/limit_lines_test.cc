// limit_lines_test.cc: the limits' lines fill the notes in order, and a
// line too many is dropped, never written past them.
#include "survey/limit_lines.h"

#include <cstring>
#include <string>

#include "gtest/gtest.h"

namespace {

TEST(LimitLines, KeepsTheFirstLinesAndDropsOneTooMany) {
  // Notes with room after them, which a line written past the last would
  // take.
  struct {
    SurveyNotes notes;
    char after[kSurveyMessageSize];
  } held{};
  held.notes.largestListed = 12345;
  LimitLines lines = startLimitLines(&held.notes);
  for (size_t i = 0; i <= kMostNearerLimits; ++i) {
    tellLimitLine(("line " + std::to_string(i)).c_str(), &lines);
  }
  EXPECT_EQ(lines.count, kMostNearerLimits);
  for (size_t i = 0; i < kMostNearerLimits; ++i) {
    EXPECT_EQ(std::string(held.notes.nearerLimits[i]),
              "line " + std::to_string(i));
  }
  EXPECT_EQ(held.notes.largestListed, 12345u);
  const char none[kSurveyMessageSize] = {};
  EXPECT_EQ(std::memcmp(held.after, none, sizeof none), 0);
  // The other kinds of line are dropped alike.
  tellUnweighedLimit("data", "RLIMIT_DATA", "why", &lines);
  tellRoomLimit("data", "RLIMIT_DATA", 1, 0, 1 << 30, &lines);
  EXPECT_EQ(lines.count, kMostNearerLimits);
  EXPECT_EQ(std::memcmp(held.after, none, sizeof none), 0);
}

}  // namespace
