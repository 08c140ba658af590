// limit_lines.cc: writes the limits' lines into the report's notes.
#include "survey/limit_lines.h"

#include <cstdio>

#include "survey/report_words.h"

namespace {

// The next empty line, or null where all are taken: a line too many is
// dropped rather than written past the notes.
char *nextLine(LimitLines *lines) {
  if (lines->count >= kMostNearerLimits) return nullptr;
  return lines->notes->nearerLimits[lines->count++];
}

double mebibytes(uintmax_t bytes) {
  return static_cast<double>(bytes) * kBytesToMebibytes;
}

}  // namespace

LimitLines startLimitLines(SurveyNotes *notes) {
  for (auto &line : notes->nearerLimits) line[0] = '\0';
  return LimitLines{notes, 0};
}

void tellRoomLimit(const char *what, const char *name, uintmax_t limit,
                   uintmax_t left, uintptr_t largestFree, LimitLines *lines) {
  if (left >= largestFree) return;
  if (char *line = nextLine(lines)) {
    std::snprintf(line, kSurveyMessageSize, kRoomLimitFormat, what, name,
                  mebibytes(limit), mebibytes(left), mebibytes(largestFree));
  }
}

void tellUnweighedLimit(const char *what, const char *name, const char *why,
                        LimitLines *lines) {
  if (char *line = nextLine(lines)) {
    std::snprintf(line, kSurveyMessageSize, kUnweighedLimitFormat, what, name,
                  why);
  }
}

void tellLimitLine(const char *text, LimitLines *lines) {
  if (char *line = nextLine(lines)) {
    std::snprintf(line, kSurveyMessageSize, "%s", text);
  }
}
