// log_reader.h: finds the free address-space reports in a log as it streams
// past, and says of each whether it can be trusted.
#ifndef TARQUELLON_READER_LOG_LOG_READER_H_
#define TARQUELLON_READER_LOG_LOG_READER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "reader/log/classified_block.h"
#include "reader/log/line_class.h"
#include "reader/log/log_sink.h"
#include "reader/log/region_line.h"
#include "reader/log/report.h"
#include "reader/log/text_buffer.h"
#include "reader/time/log_time.h"

// A line longer than LogReader::kLongestLine, at line[0, size), kept as its
// first kKeptFront bytes, kCutMark and its last bytes, kLongestLine in all,
// in place: its new size. A line no longer than that is left as it is.
constexpr size_t kKeptFront = 32 * 1024;
constexpr char kCutMark[] = "\xE2\x80\xA6";  // U+2026, the ellipsis
size_t keepEnds(char *line, size_t size);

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
  // is shown (LogSink::shown). An alert that comes after it, before the
  // next report opens, still belongs to it, however late: the sink is
  // told of each (LogSink::amended), and given the report (report()) once
  // the next one opens or the input ends, as it would be from a file.
  void idle();
  // Whether idle() would show the sink a report.
  bool holdsClosedReport() const {
    return state_ == ReportState::closed && !shown_;
  }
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
  bool shown_ = false;  // current_, closed, was shown (idle())
  LogReport current_;
  bool framed_ = false;
  std::optional<LogTime> openingTime_;  // the framed opening line's
  std::string openingWriter_;           // and its writer
  bool mayBeginInside_ = false;  // beginsAnywhere, before an opening line
  bool inFragment_ = false;      // in the lines of a report begun before
};

#endif  // TARQUELLON_READER_LOG_LOG_READER_H_
