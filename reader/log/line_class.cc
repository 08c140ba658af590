// line_class.cc: a line's class, from its bytes alone.
#include "reader/log/line_class.h"

#include <string_view>

#include "reader/log/limit_alert.h"
#include "reader/log/line_forms.h"
#include "survey/report_words.h"

// Sorts a log line by its bytes, exact forms before near ones, and works out what that class does
// to a reader's place among reports. classifyLine keeps no state, so the caller carries the
// ReportState from line to line and passes it in with the next class. Every path of nextState sets
// *begins, and an opening line begins a report even while another is open.
ReportState nextState(LineClass::Kind kind, ReportState state, bool *begins) {
  switch (kind) {
    case LineClass::other:
    case LineClass::note:
    case LineClass::mangledRegion:
      *begins = false;
      return state;
    case LineClass::opening:
    case LineClass::nearOpening:
      *begins = true;
      return ReportState::open;
    // With no report open, a closing line makes a report by itself, closed at once: two closing
    // lines in a row count as two reports.
    case LineClass::closing:
    case LineClass::nearClosing:
      *begins = state != ReportState::open;
      return ReportState::closed;
    case LineClass::region:
    case LineClass::badRegion:
    case LineClass::strayRegion:
      *begins = state != ReportState::open;
      return ReportState::open;
    case LineClass::stopsShort:
    case LineClass::limits:
    case LineClass::cutAlert:
      // An alert comes after its report's closing line: one with no report
      // before it makes one, closed.
      *begins = state == ReportState::none;
      return *begins ? ReportState::closed : state;
  }
  *begins = false;
  return state;
}

LineClass classifyLine(const char *text, size_t size) {
  LineClass kind;
  const std::string_view line(text, size);
  if (parseRegionLine(text, size, &kind.parsed)) {
    // Two region lines run together, or one with the report's words
    // before it, are no region line: the first would be taken as a label.
    const std::string_view before = line.substr(0, kind.parsed.prefixSize);
    if (before.find(kRegionMarker) != std::string_view::npos ||
        before.find(kOpeningWords) != std::string_view::npos ||
        before.find(kClosingWords) != std::string_view::npos) {
      kind.kind = LineClass::strayRegion;
      return kind;
    }
    kind.kind = regionLineAgrees(kind.parsed) ? LineClass::region
                                              : LineClass::badRegion;
    return kind;
  }
  size_t at = line.find(kOpeningWords);
  const size_t closingAt = line.find(kClosingWords);
  // The opening words win where a line holds both. sizeof counts the array's last NUL, hence the 1
  // taken off: words of 34 bytes found at 3 must end a line of 37.
  if (at != std::string_view::npos) {
    // Nothing may follow the words (a CR is taken off before).
    kind.kind = at + sizeof kOpeningWords - 1 == size &&
                        line.find(kRegionMarker) == std::string_view::npos
                    ? LineClass::opening
                    : LineClass::nearOpening;
    kind.at = static_cast<uint32_t>(at);
  } else if (closingAt != std::string_view::npos) {
    kind.kind = closingAt + sizeof kClosingWords - 1 == size &&
                        line.find(kRegionMarker) == std::string_view::npos
                    ? LineClass::closing
                    : LineClass::nearClosing;
  } else if ((at = line.find(kStopsShortWords)) != std::string_view::npos) {
    kind.kind = LineClass::stopsShort;
    kind.at = static_cast<uint32_t>(at);
    // Judged from the alert's words on. Here at keeps their place in either class, while a cut
    // alert found further down leaves it 0.
    if (cutAlert(line.substr(at))) kind.kind = LineClass::cutAlert;
  } else if (NearerLimits limits; readNearerLimits(line, &limits)) {
    kind.kind = LineClass::limits;
  } else if (line.find(kRegionMarker) != std::string_view::npos ||
             nearRegionLine(line)) {
    kind.kind = LineClass::strayRegion;
  } else if (nearWords(line, kOpeningWords, &at)) {
    // nearWords is meant for a line without the exact words, which the searches above have made
    // sure of.
    kind.kind = LineClass::nearOpening;
    kind.at = static_cast<uint32_t>(at);
  } else if (nearWords(line, kClosingWords, &at)) {
    kind.kind = LineClass::nearClosing;
  } else if (cutAlert(line)) {
    kind.kind = LineClass::cutAlert;
  } else if (mangledRegionLine(line)) {
    // Tried last, so that a line fitting a form above keeps that class. What fits none stays
    // other.
    kind.kind = LineClass::mangledRegion;
  }
  return kind;
}
