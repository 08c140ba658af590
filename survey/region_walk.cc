// region_walk.cc: walks the address space upward and prints the free regions.
#include "survey/region_walk.h"

#include <cstdio>

#include "survey/region_line_format.h"
#include "survey/report_output.h"
#include "survey/report_words.h"

namespace {

// Writes a report's lines to out. Several processes may append to one log,
// and a write(2) to a file opened with O_APPEND lands whole: so a write is
// ended before a line would take it past kReportWriteBytes (counted as
// printed, before a platform's line ends), and every write ends at a
// line's end.
class ReportWriter {
 public:
  explicit ReportWriter(const ReportOutput &out) : out_(out) {
    out_.begin(out_.context);
  }
  ReportWriter(const ReportWriter &) = delete;
  ReportWriter &operator=(const ReportWriter &) = delete;

  void line(const char *text, size_t size) {
    if (pending_ + size > kReportWriteBytes) {
      out_.flush(out_.context);
      pending_ = 0;
    }
    out_.writeLine(out_.context, text, size);
    pending_ += size;
  }

  void words(const char *text) {
    char buffer[kRegionLineCapacity];
    const int size = std::snprintf(buffer, sizeof buffer, "%s\n", text);
    line(buffer, static_cast<size_t>(size));
  }

  // The report is flushed at its end: the host may never flush standard
  // output before the process dies, and a report is wanted most when the
  // process is about to die of the failure it tells of.
  void end(SurveyNotes *notes) {
    words(kClosingWords);
    out_.end(out_.context);
    if (out_.takeNote != nullptr) {
      out_.takeNote(out_.context, notes->outputNote, sizeof notes->outputNote);
    }
  }

 private:
  ReportOutput out_;
  size_t pending_ = 0;  // written since the last flush
};

// A run of free answers, from start for size bytes; size 0: none yet.
struct FreeRun {
  uintptr_t start;
  uintptr_t size;
};

// Lists run where it is large enough, and keeps the largest listed.
void printFreeRun(const FreeRun &run, ReportWriter *writer,
                  uintptr_t *largestListed) {
  if (run.size <= kListedRegionThreshold) return;
  if (run.size > *largestListed) *largestListed = run.size;
  char line[kRegionLineCapacity];
  writer->line(line, formatRegionLine(run.start, run.size, line));
}

enum class WalkEnd { whole, noAnswer, emptyRegion, pastTop };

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
  stopReportShort(address, reason, notes);
}

void clearNotes(SurveyNotes *notes) {
  notes->message[0] = '\0';
  for (auto &line : notes->nearerLimits) line[0] = '\0';
  notes->largestListed = 0;
  notes->lowestNote[0] = '\0';
  notes->outputNote[0] = '\0';
}

}  // namespace

bool reportFreeRegions(const RegionSource &source, SurveyNotes *notes) {
  return reportFreeRegions(source, standardReportOutput(), notes);
}

bool reportFreeRegions(const RegionSource &source, const ReportOutput &out,
                       SurveyNotes *notes) {
  clearNotes(notes);
  ReportWriter writer(out);
  writer.words(kOpeningWords);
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
      printFreeRun(run, &writer, &notes->largestListed);
      run = FreeRun{0, 0};
    }
    cursor = next;
  }
  printFreeRun(run, &writer, &notes->largestListed);
  writer.end(notes);
  if (end == WalkEnd::whole) return true;
  describeEnd(source, end, cursor, notes);
  return false;
}

bool stopReportShort(uintptr_t address, const char *why, SurveyNotes *notes) {
  std::snprintf(notes->message, sizeof notes->message, "%s 0x%08llX: %s",
                kStopsShortWords, static_cast<unsigned long long>(address),
                why);
  return false;
}

bool reportNoRegions(uintptr_t address, const char *why, SurveyNotes *notes) {
  clearNotes(notes);
  ReportWriter writer(standardReportOutput());
  writer.words(kOpeningWords);
  writer.end(notes);
  return stopReportShort(address, why, notes);
}
