// log_reader.cc: the reports of a log, line by line.
#include "reader/log_reader.h"

#include <cstring>
#include <string_view>

#include "reader/line_frame.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The line's bytes for a message: printable ASCII as it is, the rest as
// \xNN, at most 64 of them.
std::string excerpt(const char *text, size_t size) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (size_t i = 0; i < size && i < 64; ++i) {
    // Unsigned, since a plain char of 0x80 or more may be negative and would index kHex out of its
    // range. Byte 0x7F is shown as \x7F: 0x7F >> 4 is 7 and 0x7F & 15 is 15.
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

}  // namespace

const char *statusText(ReportStatus status) {
  switch (status) {
    case ReportStatus::whole:
      return "whole";
    case ReportStatus::stopsShort:
      return "stops short";
    case ReportStatus::cutOff:
      return "cut off";
    case ReportStatus::damaged:
      return "damaged";
  }
  return "?";
}

std::string linePlace(const std::string &file, uint64_t line) {
  // Standard input goes by "-" as its file name, so its fourth line is shown as stdin:4.
  return (file == "-" ? std::string("stdin") : file) + ":" +
         std::to_string(line);
}

std::string reportPlace(const LogReport &report) {
  return "report " + std::to_string(report.number) + " (" +
         linePlace(report.file, report.line) + ")";
}

uint64_t LogReport::total() const {
  uint64_t sum = 0;
  for (const Region &region : regions) sum += region.size();
  return sum;
}

// Null where the report lists no region. Only a strictly larger region replaces best, so of equal
// ones the first listed wins, which is the lowest, as onRegion keeps them in rising order. The
// pointer goes into regions and holds only while they are unchanged.
const Region *LogReport::largest() const {
  const Region *best = nullptr;
  for (const Region &region : regions) {
    if (best == nullptr || region.size() > best->size()) best = &region;
  }
  return best;
}

void LogReader::beginFile(const std::string &name) {
  file_ = name;
  // Every report begun from here on is this file's: named once, not at
  // each report.
  current_.file = name;
  // The line number and the count of this file's reports start over, while reports_ runs on, so
  // that report numbers go on from file to file. state_ is not touched here: endFile has brought
  // it back to none.
  lineNumber_ = 0;
  reportsInFile_ = 0;
  partial_.clear();
  framed_ = false;
}

// A line may be spread over several calls. One that lies whole in data goes to onLine in place; an
// unfinished one is copied to partial_ and completed by a later call, or given as it stands by
// endFile.
void LogReader::feed(const char *data, size_t size) {
  while (size > 0) {
    const auto *newline =
        static_cast<const char *>(std::memchr(data, '\n', size));
    const size_t length =
        newline == nullptr ? size : static_cast<size_t>(newline - data);
    // partial_ never grows past kLongestLine, so this cannot wrap below zero. Once it is full,
    // room is 0 and the rest of the line is dropped up to its newline.
    const size_t room = kLongestLine - partial_.size();
    if (newline == nullptr) {
      partial_.append(data, length < room ? length : room);
      return;
    }
    if (partial_.empty()) {
      onLine(data, length < kLongestLine ? length : kLongestLine);
    } else {
      partial_.append(data, length < room ? length : room);
      onLine(partial_.data(), partial_.size());
      partial_.clear();
    }
    data += length + 1;
    size -= length + 1;
  }
}

void LogReader::endFile() {
  if (!partial_.empty()) {
    // A last line without a newline still counts, and has to be applied before the state is looked
    // at, as it may be the closing line itself.
    const std::string last = std::move(partial_);
    partial_.clear();
    onLine(last.data(), last.size());
  }
  if (state_ == State::open) {
    mark(ReportStatus::cutOff, "the input ends before its closing line");
  }
  if (state_ != State::none) finishReport();
}

// Gives a closed report without waiting for the next opening line or the end of the input. An
// alert that comes later finds State::none and is reported as a problem instead of marking this
// report.
void LogReader::idle() {
  if (state_ == State::closed) finishReport();
}

// Looks at the line alone, not at the reader's state, so classifyBlock can use it before the
// earlier blocks have been applied. The full region form is tried first; strayRegion comes last,
// for a line that holds the marker but matched nothing before it.
LineClass classifyLine(const char *text, size_t size) {
  LineClass kind;
  if (parseRegionLine(text, size, &kind.parsed)) {
    kind.kind = regionLineAgrees(kind.parsed) ? LineClass::region
                                              : LineClass::badRegion;
    return kind;
  }
  const std::string_view line(text, size);
  size_t at = line.find(kOpeningWords);
  if (at != std::string_view::npos) {
    kind.kind = LineClass::opening;
    // The label ends where the opening words start: with "10:00" and a tab before them, at is 6.
    kind.at = static_cast<uint32_t>(at);
  } else if (line.find(kClosingWords) != std::string_view::npos) {
    kind.kind = LineClass::closing;
  } else if ((at = line.find(kStopsShortWords)) != std::string_view::npos) {
    kind.kind = LineClass::stopsShort;
    kind.at = static_cast<uint32_t>(at);
  } else if (NearerLimits limits; readNearerLimits(line, &limits)) {
    kind.kind = LineClass::limits;
  } else if (line.find(kRegionMarker) != std::string_view::npos) {
    kind.kind = LineClass::strayRegion;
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

// Does for a block what feed and onLine do line by line, but only notes the lines that matter; the
// application's own are just counted. The text has to begin at the start of a line, since nothing
// is carried in from the block before.
void classifyBlock(ClassifiedBlock *block) {
  block->lines.clear();
  block->openings = 0;
  const char *const begin = block->text.data();
  const char *data = begin;
  size_t left = block->text.size();
  uint64_t number = 0;
  while (left > 0) {
    const auto *newline =
        static_cast<const char *>(std::memchr(data, '\n', left));
    const size_t length =
        newline == nullptr ? left : static_cast<size_t>(newline - data);
    // Cut to length first, then rid of the carriage return, in the same order as feed and onLine,
    // so that both ways classify the same bytes.
    size_t size =
        length < LogReader::kLongestLine ? length : LogReader::kLongestLine;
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
    block->openings += kind.kind == LineClass::opening;
    if (kind.kind != LineClass::other) {
      // Places are offsets from the start of the block's text. A time of 256 bytes or more does
      // not fit the uint8_t and is stored as 0, which applyLines takes as no time.
      block->lines.push_back(
          {static_cast<uint32_t>(number),
           static_cast<uint32_t>(data + framed.at - begin),
           static_cast<uint32_t>(size - framed.at), kind.kind,
           static_cast<uint8_t>(framed.timeSize < 256 ? framed.timeSize : 0),
           kind.at, kind.parsed.milliMebibytes, kind.parsed.region});
    }
    ++number;
    // number has already been raised, so a last line without a newline is part of lineCount.
    if (newline == nullptr) break;
    data += length + 1;
    left -= length + 1;
  }
  block->lineCount = number;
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
    if (line.kind == LineClass::opening && line.timeSize > 0) {
      // The time has no offset of its own: it ends one byte before the text, so it is found by
      // counting back from begin.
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
    // reportCount, not reports.size(), tells how many entries are in use; those past it are left
    // from earlier and are written over.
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

// firstLine and firstReport count what lies before the block. They have to equal the lineNumber_
// and reports_ of the reader that later takes the block in feedAssembled, because the numbers are
// written into reports and messages here.
void assembleBlock(ClassifiedBlock *block, const std::string &file,
                   uint64_t firstLine, uint64_t firstReport) {
  block->events.clear();
  block->reportCount = 0;
  block->problemCount = 0;
  if (block->prepared != nullptr) block->prepared->clear();
  size_t head = 0;
  while (head < block->lines.size() &&
         block->lines[head].kind != LineClass::opening) {
    ++head;
  }
  block->head = head;
  if (head == block->lines.size()) return;
  // From an opening line on, what came before changes nothing but the
  // numbers.
  BlockSink sink(block);
  LogReader reader(&sink);
  reader.file_ = file;
  reader.current_.file = file;
  reader.reports_ = firstReport;
  reader.applyLines(*block, head, block->lines.size(), firstLine);
  // The last report stays unfinished, as its closing line or an alert may be in the next block;
  // its current_ goes out as the tail. The state cannot be none here, since the lines applied
  // began with an opening line.
  block->tailClosed = reader.state_ == LogReader::State::closed;
  std::swap(block->tail, reader.current_);
}

// Blocks have to come in the order of the log. The head continues the report the block before left
// behind, that report is finished, the kept reports and problems are replayed in order, and the
// tail becomes the current report.
void LogReader::feedAssembled(ClassifiedBlock *block) {
  const uint64_t first = lineNumber_;
  applyLines(*block, 0, block->head, first);
  if (block->head < block->lines.size()) {
    // The block's first opening line ends the report before it, as
    // onOpening would.
    lineNumber_ = first + block->lines[block->head].number + 1;
    if (state_ == State::open) {
      mark(ReportStatus::cutOff,
           "no closing line before the next report, at line " +
               std::to_string(lineNumber_));
    }
    if (state_ != State::none) finishReport();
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
    state_ = block->tailClosed ? State::closed : State::open;
    reports_ += block->openings;
    reportsInFile_ += block->openings;
  }
  // Taken from lineCount, because the application's own lines after the last noted one were not
  // applied but count all the same.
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
  if (kind.kind == LineClass::opening && framed.timeSize > 0) {
    // Set before apply, since onOpening moves it into the report and clears it.
    openingTime_ = frameTime(line + 1, framed.timeSize);
  }
  apply(kind, text, size);
}

void LogReader::apply(const LineClass &kind, const char *text, size_t size) {
  switch (kind.kind) {
    case LineClass::region:
    case LineClass::badRegion:
      onRegion(kind.parsed, kind.kind == LineClass::region);
      return;
    case LineClass::opening:
      onOpening(text, kind.at);
      return;
    case LineClass::closing:
      onClosing();
      return;
    case LineClass::stopsShort:
      onStopsShort(text + kind.at, size - kind.at);
      return;
    case LineClass::limits: {
      NearerLimits unattached;
      // classifyLine only told what the line is, so its values are read again here. With no report
      // they go to a throwaway, as current_ still holds the report already given.
      readNearerLimits(std::string_view(text, size),
                       state_ == State::none ? &unattached : &current_.limits);
      if (state_ == State::none) {
        complain("an alert of a nearer limit, with no report before it");
      }
      return;
    }
    case LineClass::strayRegion:
      onStrayRegion(text, size);
      return;
    case LineClass::note: {
      // A line the log held and that could not be read: the report it
      // falls in may lack a line.
      const std::string what(text, size);
      complain(what);
      if (state_ == State::open) mark(ReportStatus::damaged, what);
      return;
    }
    case LineClass::other:
      return;  // the application's own
  }
}

void LogReader::onRegion(const RegionLine &line, bool agrees) {
  if (state_ != State::open) {
    complain("a region line outside a report");
    return;
  }
  std::string problem = agrees ? std::string() : regionLineProblem(line);
  // A region may start right where the last one ended, but not below that: after
  // 0x10000000..0x20000000 a start at 0x20000000 is taken, one at 0x1F000000 is damage. A damaged
  // region is not kept, so the next is compared with the last one accepted.
  if (problem.empty() && !current_.regions.empty() &&
      line.region.start < current_.regions.back().end) {
    const Region &before = current_.regions.back();
    problem = "region " + addressText(line.region.start) + ".." +
              addressText(line.region.end) +
              " does not lie above the one before it, " +
              addressText(before.start) + ".." + addressText(before.end);
  }
  if (!problem.empty()) {
    complain(problem);
    mark(ReportStatus::damaged, problem);
    return;
  }
  current_.regions.push_back(line.region);
}

void LogReader::onOpening(const char *text, size_t labelEnd) {
  if (state_ == State::open) {
    mark(ReportStatus::cutOff,
         "no closing line before the next report, at line " +
             std::to_string(lineNumber_));
  }
  if (state_ != State::none) finishReport();
  size_t begin = 0;
  while (begin < labelEnd && isBlank(text[begin])) ++begin;
  while (labelEnd > begin && isBlank(text[labelEnd - 1])) --labelEnd;
  // current_ is used again for each report, so a field that is not set afresh here would carry
  // over from the report before. The file name alone is left to beginFile.
  current_.number = ++reports_;
  current_.line = lineNumber_;
  current_.label.assign(text + begin, labelEnd - begin);
  current_.status = ReportStatus::whole;
  current_.reason.clear();
  current_.regions.clear();
  current_.limits = NearerLimits{};
  current_.lineTime = openingTime_;
  openingTime_.reset();
  ++reportsInFile_;
  state_ = State::open;
}

void LogReader::onClosing() {
  if (state_ != State::open) {
    complain("a closing line outside a report");
    return;
  }
  // Not given to the sink yet, because alerts about the report may follow its closing line. The
  // next opening line, idle or endFile finishes it.
  state_ = State::closed;
}

void LogReader::onStopsShort(const char *reason, size_t size) {
  if (state_ == State::none) {
    complain("an alert that a report stops short, with no report before it");
    return;
  }
  mark(ReportStatus::stopsShort, std::string(reason, size));
}

void LogReader::onStrayRegion(const char *text, size_t size) {
  const std::string what =
      "not a region line as the report prints it: " + excerpt(text, size);
  complain(what);
  if (state_ == State::open) mark(ReportStatus::damaged, what);
}

void LogReader::mark(ReportStatus status, const std::string &reason) {
  // Relies on ReportStatus being declared from least to most severe. An equal status changes
  // nothing either, so a second alert that the report stops short leaves the first one's reason in
  // place.
  if (status <= current_.status) return;
  current_.status = status;
  current_.reason = reason;
}

void LogReader::complain(const std::string &what) {
  sink_->problem(linePlace(file_, lineNumber_), what);
}

void LogReader::finishReport() {
  // The sink is given current_ itself, which the next report overwrites, so a sink that keeps
  // reports has to copy them, as BlockSink does.
  sink_->report(current_);
  state_ = State::none;
}
