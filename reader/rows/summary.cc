// summary.cc: the figures over every report read.
#include "reader/rows/summary.h"

#include "reader/rows/row_writers.h"
#include "reader/text/outside_text.h"
#include "reader/text/person_size.h"

// Folds each report into running figures, so none is kept, and words them on demand. add() stores
// each minimum with its report's place and hands ends_ the block and time; text() only reads
// these. Both minimums are compared strictly, so of equals the first added stays.
void Summary::add(const LogReport &report, const ReportFigures &figures) {
  const uint64_t largest = figures.largestSize;
  ++reports_;
  if (reports_ == 1 || largest < lowest_) {
    lowest_ = largest;
    // Its file named as the table lists the files (reportPlace).
    lowestAt_ = reportPlace(report);
  }
  ends_.add(End{largest, report.number}, figures.time);
  // limited_ lets the first bounded report in whatever its room: lowestRoom_ starts at 0, and no
  // unsigned value is below that.
  if (report.limits.room && (!limited_ || figures.mappable < lowestRoom_)) {
    limited_ = true;
    lowestRoom_ = figures.mappable;
    lowestRoomAt_ =
        reportPlace(report) + ", " + terminalText(report.limits.names);
  }
}

std::string Summary::text() const {
  if (reports_ == 0) return "No reports.\n";
  std::string text =
      "Lowest largest block: " + sizeText(lowest_) + ", " + lowestAt_ + "\n";
  const End &first = ends_.first();
  const End &last = ends_.last();
  text += "Largest block, first to last: " + sizeText(first.largest) +
          " (report " + std::to_string(first.report) + ") to " +
          sizeText(last.largest) + " (report " + std::to_string(last.report) +
          ")";
  // The sizes are unsigned, so the smaller is taken from the larger; equal ends add no words.
  if (last.largest < first.largest) {
    text += ", " + sizeText(first.largest - last.largest) + " less";
  } else if (last.largest > first.largest) {
    text += ", " + sizeText(last.largest - first.largest) + " more";
  }
  text += "\n";
  if (limited_) {
    text += "Least room left to map: " + sizeText(lowestRoom_) + ", " +
            lowestRoomAt_ + "\n";
  }
  return text;
}
