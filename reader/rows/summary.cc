// summary.cc: the figures over every report read.
#include "reader/rows/summary.h"

#include "reader/rows/row_writers.h"
#include "reader/text/outside_text.h"
#include "reader/text/person_size.h"

void Summary::add(const LogReport &report, const ReportFigures &figures) {
  const uint64_t largest = figures.largestSize;
  ++reports_;
  if (reports_ == 1 || largest < lowest_) {
    lowest_ = largest;
    // Its file named as the table lists the files (reportPlace).
    lowestAt_ = reportPlace(report);
  }
  const End end{largest, report.number, figures.time};
  if (reports_ == 1) first_ = end;
  last_ = end;
  // Rotated files are often named newest first: where the reports carry
  // times, the ends go by them, the first read of equal times the earliest
  // and the last read the latest.
  if (!end.time) {
    timed_ = false;
  } else if (timed_) {
    if (reports_ == 1 || end.time->before(*earliest_.time)) earliest_ = end;
    if (reports_ == 1 || !end.time->before(*latest_.time)) latest_ = end;
  }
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
  const End &first = timed_ ? earliest_ : first_;
  const End &last = timed_ ? latest_ : last_;
  text += "Largest block, first to last: " + sizeText(first.largest) +
          " (report " + std::to_string(first.report) + ") to " +
          sizeText(last.largest) + " (report " + std::to_string(last.report) +
          ")";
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
