// summary.cc: the figures over every report read.
#include "reader/rows/summary.h"

#include "reader/rows/row_writers.h"
#include "reader/text/person_size.h"
#include "reader/text/text_escape.h"

void Summary::add(const LogReport &report, const ReportFigures &figures) {
  const uint64_t largest = figures.largestSize;
  ++reports_;
  if (reports_ == 1 || largest < lowest_) {
    lowest_ = largest;
    lowestAt_ = reportPlace(report);
  }
  if (reports_ == 1) {
    first_ = largest;
    firstAt_ = report.number;
  }
  last_ = largest;
  lastAt_ = report.number;
  if (report.limits.room && (!limited_ || figures.mappable < lowestRoom_)) {
    limited_ = true;
    lowestRoom_ = figures.mappable;
    lowestRoomAt_ = reportPlace(report) + ", ";
    appendForTerminal(&lowestRoomAt_, report.limits.names, std::string::npos);
  }
}

std::string Summary::text() const {
  if (reports_ == 0) return "No reports.\n";
  std::string text =
      "Lowest largest block: " + sizeText(lowest_) + ", " + lowestAt_ + "\n";
  text += "Largest block, first to last: " + sizeText(first_) + " (report " +
          std::to_string(firstAt_) + ") to " + sizeText(last_) + " (report " +
          std::to_string(lastAt_) + ")";
  if (last_ < first_) {
    text += ", " + sizeText(first_ - last_) + " less";
  } else if (last_ > first_) {
    text += ", " + sizeText(last_ - first_) + " more";
  }
  text += "\n";
  if (limited_) {
    text += "Least room left to map: " + sizeText(lowestRoom_) + ", " +
            lowestRoomAt_ + "\n";
  }
  return text;
}
