// report.h: a free address-space report as the reader found it in a log:
// its regions, its nearer limits, its place and whether it can be trusted.
#ifndef TARQUELLON_READER_LOG_REPORT_H_
#define TARQUELLON_READER_LOG_REPORT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reader/time/log_time.h"

// A free region: the bytes from start up to, not including, end.
struct Region {
  uint64_t start;
  uint64_t end;
  uint64_t size() const { return end - start; }
  bool operator==(const Region &other) const {
    return start == other.start && end == other.end;
  }
};

// The nearer limits the host's alerts named of one report.
struct NearerLimits {
  std::string names;      // each limit's name, joined by ", "; empty: none
  bool room = false;      // a limit on the bytes that may be mapped
  uint64_t roomLeft = 0;  // the least such a limit leaves to map, in bytes
  bool mappings = false;  // a limit on the count of mappings
  uint64_t mappingsLeft = 0;
};

// Worst last: a report takes the worst status that applies.
enum class ReportStatus {
  whole,       // opened, closed, every line checked
  stopsShort,  // the host's alert said the walk ended early
  cutOff,      // no closing line before the next report or the input's end
  damaged,     // a line that is not the module's, or its opening line lost
};

// "whole", "stops short", "cut off" or "damaged".
const char *statusText(ReportStatus status);

struct LogReport {
  uint64_t number = 0;  // from 1, across every input
  std::string file;     // "-" for standard input
  uint64_t line = 0;    // of its opening line
  std::string label;    // the text before its opening words, trimmed
  ReportStatus status = ReportStatus::whole;
  std::string reason;  // why it is not whole; empty when it is
  std::vector<Region> regions;
  NearerLimits limits;  // what the host's alert named of nearer limits
  // The time its opening line carries of its own (line_frame.h), if any.
  std::optional<LogTime> lineTime;
  // The writer the log names of its opening line (line_frame.h: a
  // journal's "pid N", a container's stream); empty: none.
  std::string writer;

  uint64_t total() const;
  // The largest region (the first of equals); none where no region is.
  const Region *largest() const;
};

// A report as messages name it: "report N (FILE:LINE)".
std::string reportPlace(const LogReport &report);
// "FILE:LINE", "stdin:LINE" for standard input ("-").
std::string linePlace(const std::string &file, uint64_t line);

#endif  // TARQUELLON_READER_LOG_REPORT_H_
