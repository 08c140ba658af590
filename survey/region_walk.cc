// region_walk.cc: walks the address space upward and prints the free regions.
#include "survey/region_walk.h"

#include <cstdio>

#include "survey/report_words.h"

namespace {

// Where unsigned long is as wide as a pointer the line is printed with it,
// as "0x%08lX". On 64-bit Windows unsigned long is 32 bits wide and would
// cut every address above 4 GiB, so there the pointer-wide unsigned long
// long is printed in the same form.
constexpr bool kUnsignedLongHoldsAddresses =
    sizeof(unsigned long) >= sizeof(uintptr_t);

// A run of free answers, from start for size bytes; size 0: none yet.
struct FreeRun {
  uintptr_t start;
  uintptr_t size;
};

// Lists run where it is large enough, and keeps the largest listed.
void printFreeRun(const FreeRun &run, uintptr_t *largestListed) {
  if (run.size <= kListedRegionThreshold) return;
  if (run.size > *largestListed) *largestListed = run.size;
  const double mebibytes = static_cast<double>(run.size) * kBytesToMebibytes;
  if constexpr (kUnsignedLongHoldsAddresses) {
    std::printf("  %.3fMb available from 0x%08lX to 0x%08lX\n", mebibytes,
                static_cast<unsigned long>(run.start),
                static_cast<unsigned long>(run.start + run.size));
  } else {
    std::printf("  %.3fMb available from 0x%08llX to 0x%08llX\n", mebibytes,
                static_cast<unsigned long long>(run.start),
                static_cast<unsigned long long>(run.start + run.size));
  }
}

enum class WalkEnd { whole, noAnswer, emptyRegion, pastTop };

// The text of a report that stops short at address, for reason.
void stopsShort(uintptr_t address, const char *reason, SurveyNotes *notes) {
  std::snprintf(notes->message, sizeof notes->message, "%s 0x%08llX: %s",
                kStopsShortWords, static_cast<unsigned long long>(address),
                reason);
}

void describeEnd(const RegionSource &source, WalkEnd end, uintptr_t address,
                 SurveyNotes *notes) {
  char reason[kSurveyMessageSize] = "no answer for the region there";
  if (end == WalkEnd::noAnswer && source.describeNoAnswer != nullptr) {
    source.describeNoAnswer(source.context, reason, sizeof reason);
  } else if (end == WalkEnd::emptyRegion) {
    std::snprintf(reason, sizeof reason, "the region there has a size of 0");
  } else if (end == WalkEnd::pastTop) {
    std::snprintf(reason, sizeof reason,
                  "the region there runs past the top of the address space");
  }
  stopsShort(address, reason, notes);
}

void clearNotes(SurveyNotes *notes) {
  notes->message[0] = '\0';
  notes->nearerLimit[0] = '\0';
  notes->largestListed = 0;
}

}  // namespace

bool reportFreeRegions(const RegionSource &source, SurveyNotes *notes) {
  clearNotes(notes);
  std::printf("%s\n", kOpeningWords);
  WalkEnd end = WalkEnd::whole;
  FreeRun run{0, 0};
  uintptr_t cursor = source.lowest;
  while (cursor < source.end) {
    RegionAnswer region{};
    if (!source.regionAt(source.context, cursor, &region)) {
      end = WalkEnd::noAnswer;
      break;
    }
    if (region.size == 0) {
      end = WalkEnd::emptyRegion;
      break;
    }
    const uintptr_t next = cursor + region.size;
    if (next < cursor) {
      end = WalkEnd::pastTop;  // its end cannot be printed
      break;
    }
    if (region.isFree) {
      if (run.size == 0) run.start = cursor;
      run.size += region.size;
    } else {
      printFreeRun(run, &notes->largestListed);
      run = FreeRun{0, 0};
    }
    cursor = next;
  }
  printFreeRun(run, &notes->largestListed);
  std::printf("%s\n", kClosingWords);
  if (end == WalkEnd::whole) return true;
  describeEnd(source, end, cursor, notes);
  return false;
}

bool reportNoRegions(uintptr_t address, const char *why, SurveyNotes *notes) {
  clearNotes(notes);
  std::printf("%s\n", kOpeningWords);
  std::printf("%s\n", kClosingWords);
  stopsShort(address, why, notes);
  return false;
}
