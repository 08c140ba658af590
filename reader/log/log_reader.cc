// log_reader.cc: the reports of a log, line by line.
#include "reader/log/log_reader.h"

#include <cstring>
#include <string_view>

#include "reader/log/limit_alert.h"
#include "reader/log/line_ends.h"
#include "reader/log/line_forms.h"
#include "reader/text/figure_text.h"
#include "reader/time/line_frame.h"
#include "survey/report_words.h"

namespace {

// Cuts the pieces of a log into lines, has each line classified, and builds one report at a time
// for the sink. A line goes from feed() or endFile() to onLine(), through onFramedLine() where the
// file is framed, then to apply(), which settles the next state, and on to applyKind() and its
// handlers. The handlers share current_, the report being built, and state_. A closed report is
// held there until another begins or the file ends, since a late alert can still change it.
// beginFile() comes first, and endFile() is needed to give the last report.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The line's bytes for a message: printable ASCII as it is, the rest as
// \xNN, at most 64 of them.
std::string excerpt(const char *text, size_t size) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (size_t i = 0; i < size && i < 64; ++i) {
    // Unsigned first: where char is signed, a byte such as 0xE2 would be negative, and the shift
    // below would index before kHex.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7f) {
      shown += static_cast<char>(c);
    } else {
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 15];
    }
  }
  if (size > 64) shown += "...";
  return shown;
}

// sizeof counts the closing NUL, so the mark is 3 bytes and the back gets 65536 - 32768 - 3 =
// 32765.
constexpr size_t kCutMarkSize = sizeof kCutMark - 1;
constexpr size_t kKeptBack =
    LogReader::kLongestLine - kKeptFront - kCutMarkSize;

bool isAlert(LineClass::Kind kind) {
  return kind == LineClass::stopsShort || kind == LineClass::limits ||
         kind == LineClass::cutAlert;
}

// A line of a report as messages name it.
const char *lineName(LineClass::Kind kind) {
  switch (kind) {
    case LineClass::closing:
    case LineClass::nearClosing:
      return "a closing line";
    case LineClass::stopsShort:
    case LineClass::limits:
    case LineClass::cutAlert:
      return "an alert";
    default:
      return "a region line";
  }
}

}  // namespace

size_t keepEnds(char *line, size_t size) {
  if (size <= LogReader::kLongestLine) return size;
  // The two ranges can overlap: in a line of 65537 bytes the tail moves from 32772 to 32771, which
  // memcpy does not allow.
  std::memmove(line + kKeptFront + kCutMarkSize, line + size - kKeptBack,
               kKeptBack);
  std::memcpy(line + kKeptFront, kCutMark, kCutMarkSize);
  return LogReader::kLongestLine;
}

// Clears the framing and the beginsAnywhere() mark, so setFramed() and beginsAnywhere() must be
// called after it. reports_ runs on, as reports are numbered across files.
void LogReader::beginFile(const std::string &name) {
  file_ = name;
  // Every report begun from here on is this file's: named once, not at
  // each report.
  current_.file = name;
  lineNumber_ = 0;
  reportsInFile_ = 0;
  partial_.clear();
  framed_ = false;
  mayBeginInside_ = false;
  inFragment_ = false;
}

void LogReader::feed(const char *data, size_t size) {
  size_t lineBegin = 0;
  LineEnds ends(data, size);
  while (ends.next()) {
    for (size_t i = 0; i < ends.count(); ++i) {
      const size_t lineEnd = ends[i];
      const size_t length = lineEnd - lineBegin;
      // A line that lies whole in this piece is read in place, without a copy; one begun in an
      // earlier piece, or too long, goes through partial_.
      if (partial_.empty() && length <= kLongestLine) {
        onLine(data + lineBegin, length);
      } else {
        appendLinePart(data + lineBegin, length);
        onLine(partial_.data(), partial_.size());
        partial_.clear();
        partialCut_ = false;
      }
      lineBegin = lineEnd + 1;
    }
  }
  if (lineBegin < size) appendLinePart(data + lineBegin, size - lineBegin);
}

// Gathers a line that comes in parts, so that however it is split partial_ ends up as keepEnds()
// would leave the whole line.
void LogReader::appendLinePart(const char *data, size_t size) {
  if (!partialCut_ && partial_.size() + size <= kLongestLine) {
    partial_.append(data, size);
    return;
  }
  if (!partialCut_) {
    // Its front is kept as it came; what follows, by its last bytes.
    if (partial_.size() < kKeptFront) {
      const size_t take = kKeptFront - partial_.size();
      partial_.append(data, take);
      data += take;
      size -= take;
    }
    // Bytes already gathered past the front move behind the mark. With 40000 gathered and 30000
    // more to come, 7232 move, the append makes 70003, and the oldest 4467 after the mark are
    // erased to leave 65536.
    const std::string back = partial_.substr(kKeptFront);
    partial_.resize(kKeptFront);
    partial_ += kCutMark;
    partial_ += back;
    partialCut_ = true;
  }
  const size_t backAt = kKeptFront + kCutMarkSize;
  if (size >= kKeptBack) {
    partial_.resize(backAt);
    partial_.append(data + size - kKeptBack, kKeptBack);
  } else {
    partial_.append(data, size);
    if (partial_.size() > kLongestLine) {
      partial_.erase(backAt, partial_.size() - kLongestLine);
    }
  }
}

// The last line is read before the state is looked at, since it may be the closing line. A report
// still held closed is given here too.
void LogReader::endFile() {
  if (!partial_.empty()) {
    const std::string last = std::move(partial_);
    partial_.clear();
    partialCut_ = false;
    onLine(last.data(), last.size());
  }
  if (state_ == ReportState::open) {
    mark(ReportStatus::cutOff, "the input ends before its closing line");
  }
  if (state_ != ReportState::none) finishReport();
}

void LogReader::abandonFile() {
  partial_.clear();
  partialCut_ = false;
  state_ = ReportState::none;
  shown_ = false;
}

void LogReader::idle() {
  if (!holdsClosedReport()) return;
  shown_ = true;
  sink_->shown(current_);
}

// Counted before anything is read, so that a problem or a new report carries this line's own
// number.
void LogReader::onLine(const char *text, size_t size) {
  ++lineNumber_;
  if (size > 0 && text[size - 1] == '\r') --size;
  if (framed_) {
    onFramedLine(text, size);
    return;
  }
  apply(classifyLine(text, size), text, size);
}

void LogReader::onFramedLine(const char *line, size_t size) {
  const FramedLine framed = unframeLine(line, size);
  const char *text = line + framed.at;
  size -= framed.at;
  LineClass kind;
  if (framed.note) {
    kind.kind = LineClass::note;
  } else {
    kind = classifyLine(text, size);
  }
  // Kept aside rather than put in current_, which may still hold the previous report until
  // onOpening() has given it.
  if (opensReport(kind.kind) && framed.timeSize > 0) {
    openingTime_ = frameTime(line + 1, framed.timeSize);
    openingWriter_.assign(text - 1 - framed.writerSize, framed.writerSize);
  }
  apply(kind, text, size);
}

void LogReader::apply(const LineClass &kind, const char *text, size_t size) {
  // Most lines: a region line of the report being read.
  if (kind.kind == LineClass::region && state_ == ReportState::open) {
    onRegion(kind.parsed, true);
    return;
  }
  bool begins = false;
  // state_ changes only after applyKind(), because the handlers need the state before this line:
  // onOpening() tells from it whether a report was cut off.
  const ReportState after = nextState(kind.kind, state_, &begins);
  if (inFragment_ || (mayBeginInside_ && begins)) {
    if (opensReport(kind.kind)) {
      mayBeginInside_ = false;
      inFragment_ = false;
    } else {
      // Named at its first line; a closing line ends it.
      if (!inFragment_) {
        complain(
            "the reading began inside a report: its end, to its closing "
            "line, is left out");
      }
      // The closing line is itself left out, and clears both flags, so that the lines after it are
      // read as usual.
      inFragment_ = kind.kind != LineClass::closing &&
                    kind.kind != LineClass::nearClosing;
      mayBeginInside_ = inFragment_;
      return;
    }
  }
  if (begins && !opensReport(kind.kind)) beginLost(kind.kind);
  const bool amends = shown_ && !begins && isAlert(kind.kind);
  applyKind(kind, text, size);
  state_ = after;
  // An alert after a report already shown: the report as it now stands.
  if (amends) sink_->amended(current_);
}

void LogReader::applyKind(const LineClass &kind, const char *text,
                          size_t size) {
  switch (kind.kind) {
    case LineClass::region:
    case LineClass::badRegion:
      onRegion(kind.parsed, kind.kind == LineClass::region);
      return;
    case LineClass::opening:
      onOpening(text, kind.at);
      return;
    case LineClass::nearOpening:
      // Opened first, so that the damage falls on the new report and not on the one before it.
      onOpening(text, kind.at);
      damagedBy("not the opening line as the report prints it: " +
                excerpt(text, size));
      return;
    case LineClass::closing:
      onClosing();
      return;
    case LineClass::nearClosing:
      onClosing();
      damagedBy("not the closing line as the report prints it: " +
                excerpt(text, size));
      return;
    case LineClass::cutAlert:
      damagedBy("an alert cut short: " +
                excerpt(text + kind.at, size - kind.at));
      return;
    case LineClass::stopsShort:
      onStopsShort(text + kind.at, size - kind.at);
      return;
    case LineClass::limits:
      readNearerLimits(std::string_view(text, size), &current_.limits);
      return;
    case LineClass::strayRegion:
      onStrayRegion(text, size);
      return;
    case LineClass::note: {
      // A line the log held and that could not be read: the report it
      // falls in may lack a line.
      const std::string what(text, size);
      complain(what);
      if (state_ == ReportState::open) mark(ReportStatus::damaged, what);
      return;
    }
    case LineClass::mangledRegion:
      if (state_ == ReportState::open) onStrayRegion(text, size);
      return;
    case LineClass::other:
      return;  // the application's own
  }
}

void LogReader::onRegion(const RegionLine &line, bool agrees) {
  std::string problem = agrees ? std::string() : regionLineProblem(line);
  // A region may start where the last one ended, but not below. One that fails is not stored, so
  // the next is compared with the last region accepted.
  if (problem.empty() && !current_.regions.empty() &&
      line.region.start < current_.regions.back().end) {
    const Region &before = current_.regions.back();
    problem = "region " + addressText(line.region.start) + ".." +
              addressText(line.region.end) +
              " does not lie above the one before it, " +
              addressText(before.start) + ".." + addressText(before.end);
  }
  if (!problem.empty()) {
    damagedBy(problem);
    return;
  }
  current_.regions.push_back(line.region);
}

void LogReader::onOpening(const char *text, size_t labelEnd) {
  if (state_ == ReportState::open) {
    mark(ReportStatus::cutOff,
         "no closing line before the next report, at line " +
             std::to_string(lineNumber_));
  }
  // Given before startReport(), which overwrites current_.
  if (state_ != ReportState::none) finishReport();
  startReport();
  size_t begin = 0;
  while (begin < labelEnd && isBlank(text[begin])) ++begin;
  while (labelEnd > begin && isBlank(text[labelEnd - 1])) --labelEnd;
  current_.label.assign(text + begin, labelEnd - begin);
}

// current_ is reused, so what the last report left is cleared here, all but the file name that
// beginFile() set. The opening time and writer are used up, or a later report whose opening is
// lost would take them.
void LogReader::startReport() {
  current_.number = ++reports_;
  current_.line = lineNumber_;
  current_.label.clear();
  current_.status = ReportStatus::whole;
  current_.reason.clear();
  current_.regions.clear();
  current_.limits = NearerLimits{};
  current_.lineTime = openingTime_;
  openingTime_.reset();
  current_.writer = openingWriter_;
  openingWriter_.clear();
  ++reportsInFile_;
  state_ = ReportState::open;
}

void LogReader::beginLost(LineClass::Kind kind) {
  // A closed report before it is done with; an open one takes the line.
  if (state_ != ReportState::none) finishReport();
  startReport();
  complain(std::string(lineName(kind)) +
           " with no opening line before it: a report whose opening line is "
           "lost");
  mark(ReportStatus::damaged, "its opening line is lost");
}

// The report is not given yet: an alert may follow its closing line.
void LogReader::onClosing() { state_ = ReportState::closed; }

void LogReader::onStopsShort(const char *reason, size_t size) {
  mark(ReportStatus::stopsShort, std::string(reason, size));
}

void LogReader::onStrayRegion(const char *text, size_t size) {
  damagedBy("not a region line as the report prints it: " +
            excerpt(text, size));
}

void LogReader::damagedBy(const std::string &what) {
  complain(what);
  mark(ReportStatus::damaged, what);
}

// A status only rises, in the order ReportStatus declares, and an equal one keeps the first
// reason. So damage is not hidden by a missing end found later.
void LogReader::mark(ReportStatus status, const std::string &reason) {
  if (status <= current_.status) return;
  current_.status = status;
  current_.reason = reason;
}

void LogReader::complain(const std::string &what) {
  sink_->problem(linePlace(file_, lineNumber_), what);
}

void LogReader::finishReport() {
  sink_->report(current_);
  state_ = ReportState::none;
  shown_ = false;
}
