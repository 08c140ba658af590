// log_reader.cc: the reports of a log, line by line.
#include "reader/log/log_reader.h"

#include <cstring>
#include <string_view>

#include "reader/log/limit_alert.h"
#include "reader/log/line_forms.h"
#include "reader/text/figure_text.h"
#include "reader/time/line_frame.h"
#include "survey/report_words.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The line's bytes for a message: printable ASCII as it is, the rest as
// \xNN, at most 64 of them.
std::string excerpt(const char *text, size_t size) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (size_t i = 0; i < size && i < 64; ++i) {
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

constexpr size_t kCutMarkSize = sizeof kCutMark - 1;
constexpr size_t kKeptBack =
    LogReader::kLongestLine - kKeptFront - kCutMarkSize;

bool opensReport(LineClass::Kind kind) {
  return kind == LineClass::opening || kind == LineClass::nearOpening;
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
  std::memmove(line + kKeptFront + kCutMarkSize, line + size - kKeptBack,
               kKeptBack);
  std::memcpy(line + kKeptFront, kCutMark, kCutMarkSize);
  return LogReader::kLongestLine;
}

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
  while (size > 0) {
    const auto *newline =
        static_cast<const char *>(std::memchr(data, '\n', size));
    const size_t length =
        newline == nullptr ? size : static_cast<size_t>(newline - data);
    if (newline == nullptr) {
      appendLinePart(data, length);
      return;
    }
    if (partial_.empty() && length <= kLongestLine) {
      onLine(data, length);
    } else {
      appendLinePart(data, length);
      onLine(partial_.data(), partial_.size());
      partial_.clear();
      partialCut_ = false;
    }
    data += length + 1;
    size -= length + 1;
  }
}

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
}

void LogReader::idle() {
  if (state_ == ReportState::closed) finishReport();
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
    if (cutAlert(line.substr(at))) kind.kind = LineClass::cutAlert;
  } else if (NearerLimits limits; readNearerLimits(line, &limits)) {
    kind.kind = LineClass::limits;
  } else if (line.find(kRegionMarker) != std::string_view::npos ||
             nearRegionLine(line)) {
    kind.kind = LineClass::strayRegion;
  } else if (nearWords(line, kOpeningWords, &at)) {
    kind.kind = LineClass::nearOpening;
    kind.at = static_cast<uint32_t>(at);
  } else if (nearWords(line, kClosingWords, &at)) {
    kind.kind = LineClass::nearClosing;
  } else if (cutAlert(line)) {
    kind.kind = LineClass::cutAlert;
  } else if (mangledRegionLine(line)) {
    kind.kind = LineClass::mangledRegion;
  }
  return kind;
}

void reserveBlock(ClassifiedBlock *block, size_t textBytes) {
  // Every line that is not the application's own holds the region line's
  // words at least, and a line end; a report's opening words.
  constexpr size_t kShortestLine = sizeof kRegionMarker;
  constexpr size_t kShortestReport = sizeof kOpeningWords;
  block->text.reserve(textBytes);
  const size_t lines = textBytes / kShortestLine + 1;
  block->lines.reserve(lines);
  // A line gives at most one report or one problem.
  block->events.reserve(lines);
  block->reports.reserve(textBytes / kShortestReport + 1);
}

void classifyBlock(ClassifiedBlock *block) {
  block->lines.clear();
  char *const begin = block->text.data();
  char *data = begin;
  size_t left = block->text.size();
  uint64_t number = 0;
  while (left > 0) {
    const auto *newline = static_cast<char *>(std::memchr(data, '\n', left));
    const size_t length =
        newline == nullptr ? left : static_cast<size_t>(newline - data);
    size_t size =
        length <= LogReader::kLongestLine ? length : keepEnds(data, length);
    if (size > 0 && data[size - 1] == '\r') --size;
    FramedLine framed;
    LineClass kind;
    if (!block->framed) {
      kind = classifyLine(data, size);
    } else {
      framed = unframeLine(data, size);
      if (framed.note) {
        kind.kind = LineClass::note;
      } else {
        kind = classifyLine(data + framed.at, size - framed.at);
      }
    }
    if (kind.kind != LineClass::other) {
      block->lines.push_back(
          {static_cast<uint32_t>(number),
           static_cast<uint32_t>(data + framed.at - begin),
           static_cast<uint32_t>(size - framed.at), kind.kind,
           static_cast<uint8_t>(framed.timeSize < 256 ? framed.timeSize : 0),
           kind.at, kind.parsed.milliMebibytes, kind.parsed.region});
    }
    ++number;
    if (newline == nullptr) break;
    data += length + 1;
    left -= length + 1;
  }
  block->lineCount = number;
  // What the block does to a reader in each state it may find it in: the
  // three readings agree from the first region, opening or closing line
  // on (mostly the block's first), and are one from there.
  ReportState states[3] = {ReportState::none, ReportState::open,
                           ReportState::closed};
  uint64_t begun[3] = {};
  bool headDone = false;
  const std::vector<ClassifiedBlock::Line> &lines = block->lines;
  size_t i = 0;
  const auto agree = [&states] {
    return states[0] == states[1] && states[1] == states[2];
  };
  for (; i < lines.size() && !agree(); ++i) {
    if (!headDone && opensReport(lines[i].kind)) {
      for (int from = 0; from < 3; ++from) block->headBegun[from] = begun[from];
      headDone = true;
    }
    for (int from = 0; from < 3; ++from) {
      bool begins = false;
      states[from] = nextState(lines[i].kind, states[from], &begins);
      begun[from] += begins;
    }
  }
  uint64_t more = 0;
  ReportState state = states[0];
  for (; i < lines.size(); ++i) {
    const LineClass::Kind kind = lines[i].kind;
    if (kind == LineClass::region && state == ReportState::open) continue;
    if (!headDone && opensReport(kind)) {
      for (int from = 0; from < 3; ++from) {
        block->headBegun[from] = begun[from] + more;
      }
      headDone = true;
    }
    bool begins = false;
    state = nextState(kind, state, &begins);
    more += begins;
  }
  const bool agreed = agree();
  for (int from = 0; from < 3; ++from) {
    if (!headDone) block->headBegun[from] = begun[from] + more;
    block->begun[from] = begun[from] + more;
    block->after[from] = agreed ? state : states[from];
  }
}

void LogReader::applyLines(const ClassifiedBlock &block, size_t from, size_t to,
                           uint64_t first) {
  for (size_t i = from; i < to; ++i) {
    const ClassifiedBlock::Line &line = block.lines[i];
    lineNumber_ = first + line.number + 1;
    LineClass kind;
    kind.kind = line.kind;
    kind.at = line.at;
    kind.parsed = RegionLine{line.milliMebibytes, line.region, 0};
    if (opensReport(line.kind) && line.timeSize > 0) {
      openingTime_ = frameTime(
          block.text.data() + line.begin - 1 - line.timeSize, line.timeSize);
    }
    apply(kind, block.text.data() + line.begin, line.size);
  }
}

namespace {

// Keeps what a reader of one block gives, in its order, in the block.
class BlockSink : public LogSink {
 public:
  explicit BlockSink(ClassifiedBlock *block) : block_(block) {}

  void report(const LogReport &report) override {
    ClassifiedBlock &block = *block_;
    if (block.reportCount == block.reports.size()) block.reports.emplace_back();
    LogReport &kept = block.reports[block.reportCount];
    kept.number = report.number;
    if (kept.file != report.file) kept.file = report.file;
    kept.line = report.line;
    kept.label = report.label;
    kept.status = report.status;
    kept.reason = report.reason;
    kept.regions = report.regions;
    kept.limits = report.limits;
    kept.lineTime = report.lineTime;
    if (block.prepared != nullptr) block.prepared->add(kept);
    block.events.push_back({true, block.reportCount++});
  }
  void problem(const std::string &where, const std::string &what) override {
    ClassifiedBlock &block = *block_;
    if (block.problemCount == block.problems.size())
      block.problems.emplace_back();
    block.problems[block.problemCount] = {where, what};
    block.events.push_back({false, block.problemCount++});
  }

 private:
  ClassifiedBlock *block_;
};

}  // namespace

void assembleBlock(ClassifiedBlock *block, const std::string &file,
                   uint64_t firstLine, uint64_t firstReport) {
  block->events.clear();
  block->reportCount = 0;
  block->problemCount = 0;
  if (block->prepared != nullptr) block->prepared->clear();
  size_t head = 0;
  while (head < block->lines.size() && !opensReport(block->lines[head].kind)) {
    ++head;
  }
  block->head = head;
  block->fromHead = 0;
  if (head == block->lines.size()) return;
  // From an opening line on, what came before changes nothing but the
  // numbers.
  BlockSink sink(block);
  LogReader reader(&sink);
  reader.file_ = file;
  reader.current_.file = file;
  reader.reports_ = firstReport;
  reader.applyLines(*block, head, block->lines.size(), firstLine);
  block->tailState = reader.state_;
  block->fromHead = reader.reports_ - firstReport;
  std::swap(block->tail, reader.current_);
}

void LogReader::feedAssembled(ClassifiedBlock *block) {
  const uint64_t first = lineNumber_;
  applyLines(*block, 0, block->head, first);
  if (block->head < block->lines.size()) {
    // The block's first opening line ends the report before it, as
    // onOpening would.
    lineNumber_ = first + block->lines[block->head].number + 1;
    if (state_ == ReportState::open) {
      mark(ReportStatus::cutOff,
           "no closing line before the next report, at line " +
               std::to_string(lineNumber_));
    }
    if (state_ != ReportState::none) finishReport();
    for (const ClassifiedBlock::Event &event : block->events) {
      if (!event.report) {
        const auto &[where, what] = block->problems[event.index];
        sink_->problem(where, what);
      } else if (block->prepared != nullptr) {
        sink_->report(block->reports[event.index], *block->prepared,
                      event.index);
      } else {
        sink_->report(block->reports[event.index]);
      }
    }
    std::swap(current_, block->tail);
    state_ = block->tailState;
    reports_ += block->fromHead;
    reportsInFile_ += block->fromHead;
  }
  lineNumber_ = first + block->lineCount;
}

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
  if (opensReport(kind.kind) && framed.timeSize > 0) {
    openingTime_ = frameTime(line + 1, framed.timeSize);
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
      inFragment_ = kind.kind != LineClass::closing &&
                    kind.kind != LineClass::nearClosing;
      mayBeginInside_ = inFragment_;
      return;
    }
  }
  if (begins && !opensReport(kind.kind)) beginLost(kind.kind);
  applyKind(kind, text, size);
  state_ = after;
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
  if (state_ != ReportState::none) finishReport();
  startReport();
  size_t begin = 0;
  while (begin < labelEnd && isBlank(text[begin])) ++begin;
  while (labelEnd > begin && isBlank(text[labelEnd - 1])) --labelEnd;
  current_.label.assign(text + begin, labelEnd - begin);
}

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
}
