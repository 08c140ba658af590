// line_class.h: what a line is to a report, told from the line alone, and what
// it does to a reader between lines.
#ifndef TARQUELLON_READER_LOG_LINE_CLASS_H_
#define TARQUELLON_READER_LOG_LINE_CLASS_H_

#include <cstddef>
#include <cstdint>

#include "reader/log/region_line.h"

// What a line is to a report, classified from the line alone, without the
// reader's state: so any thread can classify it.
struct LineClass {
  enum Kind : uint8_t {
    other,      // the application's own
    region,     // a region line whose figures agree
    badRegion,  // a region line whose figures do not (regionLineProblem)
    opening,    // at: where the opening words begin
    closing,
    stopsShort,   // at: where the alert's words begin
    limits,       // an alert of nearer limits
    strayRegion,  // a region line's words or shape, not in its form
    nearOpening,  // the opening words with a byte changed; at: as opening
    nearClosing,  // the closing words with a byte changed
    cutAlert,     // an alert of the host's, cut short
    note,         // a framed line's note (line_frame.h): named as it is
    // A region line's figures with its word mangled (mangledRegionLine):
    // it damages a report it falls in, and is the application's outside.
    mangledRegion,
  };
  Kind kind = other;
  uint32_t at = 0;
  RegionLine parsed{};  // region, badRegion
};

// The class of one line: its bytes up to, not including, the line end, with
// a CR before it already taken off.
LineClass classifyLine(const char *text, size_t size);

// Where a reader stands between lines: in no report, in one still taking
// region lines, or after one's closing line (where an alert may follow).
enum class ReportState : uint8_t { none, open, closed };

// What a line of this kind does to a reader in this state: the state
// after it, and in *begins whether it begins a report (an opening line, or
// a line of a report with no opening before it, whose opening is lost).
ReportState nextState(LineClass::Kind kind, ReportState state, bool *begins);

// An opening line, exact or near: it begins a report.
inline bool opensReport(LineClass::Kind kind) {
  return kind == LineClass::opening || kind == LineClass::nearOpening;
}

#endif  // TARQUELLON_READER_LOG_LINE_CLASS_H_
