// log_reader.h: finds the free address-space reports in a log as it streams
// past, and says of each whether it can be trusted.
#ifndef TARQUELLON_READER_LOG_LOG_READER_H_
#define TARQUELLON_READER_LOG_LOG_READER_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reader/log/region_line.h"
#include "reader/log/report.h"
#include "reader/time/log_time.h"

// What a sink works out of each report alone, without the reports before
// it: worked out ahead, on the thread that read the report's block, and
// kept beside the block's reports until the sink is given them in order.
class PreparedReports {
 public:
  virtual ~PreparedReports() = default;
  // Before a block's reports are added again.
  virtual void clear() = 0;
  // The block's next report; any thread may call it, one at a time.
  virtual void add(const LogReport &report) = 0;
};

// Receives what a LogReader finds.
class LogSink {
 public:
  virtual ~LogSink() = default;
  // A report, once nothing more can change it.
  virtual void report(const LogReport &report) = 0;
  // A line that damages a report, or one that belongs to none, as
  // "FILE:LINE: what".
  virtual void problem(const std::string &where, const std::string &what) = 0;
  // A store for what report(report, prepared, index) takes worked out
  // ahead, one for each block of lines in flight; null where the sink
  // works nothing out ahead.
  virtual std::unique_ptr<PreparedReports> preparedReports() const {
    return nullptr;
  }
  // A report whose own figures were worked out ahead: the index-th that
  // prepared was given since it was cleared. The same as report(report).
  virtual void report(const LogReport &report, const PreparedReports &,
                      size_t) {
    this->report(report);
  }
};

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

// A line longer than LogReader::kLongestLine, at line[0, size), kept as its
// first kKeptFront bytes, kCutMark and its last bytes, kLongestLine in all,
// in place: its new size. A line no longer than that is left as it is.
constexpr size_t kKeptFront = 32 * 1024;
constexpr char kCutMark[] = "\xE2\x80\xA6";  // U+2026, the ellipsis
size_t keepEnds(char *line, size_t size);

// Bytes kept at a capacity fixed beforehand, which may be filled where they
// are kept (a read straight into them): resize() does not clear them, and
// capacity that is never filled takes no memory.
class TextBuffer {
 public:
  void reserve(size_t capacity) {
    if (capacity <= capacity_) return;
    std::unique_ptr<char[]> bytes(new char[capacity]);
    if (size_ > 0) std::memcpy(bytes.get(), bytes_.get(), size_);
    bytes_ = std::move(bytes);
    capacity_ = capacity;
  }
  char *data() { return bytes_.get(); }
  const char *data() const { return bytes_.get(); }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  // Up to the capacity; bytes from the old size on are as they were
  // written there.
  void resize(size_t size) { size_ = size; }
  void clear() { size_ = 0; }
  // Within the capacity; data may lie in the buffer past its size.
  void append(const char *data, size_t size) {
    std::memmove(bytes_.get() + size_, data, size);
    size_ += size;
  }

 private:
  std::unique_ptr<char[]> bytes_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// A block of whole lines, classified on any thread: the lines that are not the
// application's own, each by its place in the block and its number within
// it (from 0), and how many lines the block holds. Blocks are smaller than
// 4 GiB.
struct ClassifiedBlock {
  struct Line {
    uint32_t number;
    uint32_t begin;
    uint32_t size;  // CR taken off, cut to LogReader::kLongestLine
    LineClass::Kind kind;
    uint8_t timeSize;  // a framed line's time, just before its separator
    uint32_t at;
    uint64_t milliMebibytes;
    Region region;
  };
  TextBuffer text;
  std::vector<Line> lines;
  uint64_t lineCount = 0;
  // For each state a reader may be in before the block (by ReportState's
  // value): the reports the block begins, those begun before its first
  // opening line (lines[0, head)), and the state after the block.
  uint64_t begun[3] = {};
  uint64_t headBegun[3] = {};
  ReportState after[3] = {};
  bool framed = false;  // its lines are framed (line_frame.h)

  // Once the lines and reports before the block are known, its reports,
  // from its first opening line on, are read where it was classified
  // (assembleBlock): the lines before that one (lines[0, head)) belong to
  // the report that began before the block, and are the reader's to
  // apply. What the reports gave the sink, in its order: the reports
  // (reports[0, reportCount), with what prepared worked out of each) and
  // the problems (problems[0, problemCount)); then the last report, still
  // taking lines (tail, closed or not), for the reader to go on with.
  struct Event {
    bool report;   // else a problem
    size_t index;  // into reports or problems
  };
  size_t head = 0;
  std::vector<Event> events;
  std::vector<LogReport> reports;
  size_t reportCount = 0;
  std::vector<std::pair<std::string, std::string>> problems;  // where, what
  size_t problemCount = 0;
  std::unique_ptr<PreparedReports> prepared;  // null: none
  LogReport tail;
  ReportState tailState = ReportState::none;
  uint64_t fromHead = 0;  // the reports begun from the head on
};

// Room for a block of up to textBytes bytes of text, and for as many lines,
// reports and problems as so much text can hold: reserved once, so that
// the block's buffers never grow, and what a block does not fill takes no
// memory.
void reserveBlock(ClassifiedBlock *block, size_t textBytes);
// Tells every line of block.text (whole lines; the last one's line end may
// be missing at the end of a file), as LogReader::feed would.
void classifyBlock(ClassifiedBlock *block);
// Reads the reports of a classified block that begin in it, as a reader of
// file would that had read firstLine lines and begun firstReport reports
// before it.
void assembleBlock(ClassifiedBlock *block, const std::string &file,
                   uint64_t firstLine, uint64_t firstReport);

// Reads logs in pieces of any size: lines may end in LF or CR LF, carry
// text (a timestamp, a journal's prefix) before the report's words, and
// have the application's own lines between them. Memory stays that of one
// report and one line (a line is kept to kLongestLine bytes: keepEnds).
// Every line is a line of a report, the application's own, or named to the
// sink: a line of a report's shape not in its exact form damages its
// report, and lines of a report with no opening line before them make a
// report of their own, damaged, whose opening is lost.
class LogReader {
 public:
  static constexpr size_t kLongestLine = 64 * 1024;

  explicit LogReader(LogSink *sink) : sink_(sink) {}

  void beginFile(const std::string &name);
  // The file being read is a pipe or a terminal, taken up wherever its
  // writer was (tail -f): a report's lines before its first opening line,
  // up to a closing line, are the end of a report that began before the
  // reading did, named once and left out, not a report lost.
  void beginsAnywhere() { mayBeginInside_ = true; }
  // The file's lines from here on are framed (line_frame.h): each one's
  // text is read without its frame, a report takes its opening line's time,
  // and a note is named as the line's problem.
  void setFramed(bool framed) { framed_ = framed; }
  bool framed() const { return framed_; }
  void feed(const char *data, size_t size);
  // A block of lines classified elsewhere (classifyBlock), whose own reports
  // were read where it was classified (assembleBlock, given lineNumber() and
  // reports() and state()), in its order in the file; not to be mixed with
  // feed() within a line. The head's lines, then what the block's reports gave,
  // then its last report goes on here. The block's tail is taken.
  void feedAssembled(ClassifiedBlock *block);
  // The last line, even without its line end, and the last report.
  void endFile();
  // The file is read no further (its output is lost): the line begun and
  // the report begun are dropped, unnamed.
  void abandonFile();
  // The input has nothing more for now: a report that has its closing line
  // is given to the sink, as an alert after it would have come with it.
  void idle();
  // Whether idle() would give the sink a report.
  bool holdsClosedReport() const { return state_ == ReportState::closed; }
  ReportState state() const { return state_; }
  // The reports begun in the file being read.
  uint64_t reportsInFile() const { return reportsInFile_; }
  // The reports begun, across every file; the lines read of this one.
  uint64_t reports() const { return reports_; }
  uint64_t lineNumber() const { return lineNumber_; }
  const std::string &file() const { return file_; }
  LogSink *sink() const { return sink_; }

 private:
  void onLine(const char *text, size_t size);
  void onFramedLine(const char *line, size_t size);
  void apply(const LineClass &kind, const char *text, size_t size);
  void applyKind(const LineClass &kind, const char *text, size_t size);
  void startReport();
  void damagedBy(const std::string &what);
  void onRegion(const RegionLine &line, bool agrees);
  void onOpening(const char *text, size_t labelEnd);
  void onClosing();
  void onStopsShort(const char *reason, size_t size);
  void onStrayRegion(const char *text, size_t size);
  void beginLost(LineClass::Kind kind);
  void appendLinePart(const char *data, size_t size);
  void mark(ReportStatus status, const std::string &reason);
  void complain(const std::string &what);
  void finishReport();
  void applyLines(const ClassifiedBlock &block, size_t from, size_t to,
                  uint64_t first);
  friend void assembleBlock(ClassifiedBlock *block, const std::string &file,
                            uint64_t firstLine, uint64_t firstReport);

  LogSink *sink_;
  std::string file_;
  uint64_t lineNumber_ = 0;
  std::string partial_;
  bool partialCut_ = false;  // partial_ is kept by its ends (keepEnds)
  uint64_t reports_ = 0;
  uint64_t reportsInFile_ = 0;
  ReportState state_ = ReportState::none;
  LogReport current_;
  bool framed_ = false;
  std::optional<LogTime> openingTime_;  // the framed opening line's
  bool mayBeginInside_ = false;  // beginsAnywhere, before an opening line
  bool inFragment_ = false;      // in the lines of a report begun before
};

#endif  // TARQUELLON_READER_LOG_LOG_READER_H_
