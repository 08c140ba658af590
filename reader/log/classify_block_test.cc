// classify_block_test.cc: a block of lines classified and its reports read
// where it was classified come to what the reader finds line by line, as
// its lines fall across the scan's windows.
#include <cstddef>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "reader/log/classified_block.h"
#include "reader/log/line_ends.h"
#include "reader/log/log_reader.h"
#include "reader/log/log_reader_test_util.h"

namespace {

// Reads the same text twice, once fed to a LogReader line by line and once as a single
// ClassifiedBlock, and expects the same report summaries, problems and line count. The block's
// path has a fixed order: reserve, append, classify, assemble from the reader's position, then
// feedAssembled on that same reader. The cases pad reports with application lines sized around
// LineEnds::kWindow, so that line ends and opening lines fall on either side of a window's end.
const std::string kOpening = "Checking for free address space...\n";
const std::string kClosing = "End of address space check\n";
// The figure agrees with the bounds: 0x20000000 - 0x10000000 is 0x10000000 bytes, 256 MiB.
const std::string kRegion =
    "  256.000Mb available from 0x10000000 to 0x20000000\n";
const std::string kUpper =
    "  1024.000Mb available from 0x40000000 to 0x80000000\n";

struct Reading {
  ReadLog log;
  uint64_t lines = 0;
};

Reading lineByLine(const std::string &text) {
  Reading reading;
  LogReader reader(&reading.log);
  reader.beginFile("log.txt");
  // A line a piece, so that the reference does not hang on the scan's
  // windows.
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    // Without a line end the last piece runs to the text's end, which also ends the loop.
    const size_t next = end == std::string::npos ? text.size() : end + 1;
    reader.feed(text.data() + at, next - at);
    at = next;
  }
  reader.endFile();
  reading.lines = reader.lineNumber();
  return reading;
}

Reading asOneBlock(const std::string &text) {
  Reading reading;
  ClassifiedBlock block;
  // Must come before the append: the block's buffers are reserved once, for the size of text they
  // will hold.
  reserveBlock(&block, text.size());
  block.text.append(text.data(), text.size());
  classifyBlock(&block);
  LogReader reader(&reading.log);
  reader.beginFile("log.txt");
  // The counts are taken before the block is applied. Nothing may be fed between this call and
  // feedAssembled, which numbers the block's lines from the same position.
  assembleBlock(&block, reader.file(), reader.lineNumber(), reader.reports());
  reader.feedAssembled(&block);
  reader.endFile();
  reading.lines = reader.lineNumber();
  return reading;
}

// The application's line of size bytes, its line end among them.
std::string ownLine(size_t size) { return std::string(size - 1, 'a') + "\n"; }

TEST(ClassifyBlock, ReadsAsLineByLineWhereverTheLinesFall) {
  constexpr size_t kWindow = LineEnds::kWindow;
  const std::string report = kOpening + kRegion + kUpper + kClosing;
  struct Case {
    std::string name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"a report", report},
      {"the last line without its line end",
       report + kOpening + kRegion.substr(0, kRegion.size() - 1)},
      {"a region line without its line end, the block's only line",
       kRegion.substr(0, kRegion.size() - 1)},
      {"an opening line across the first window's end",
       ownLine(kWindow - 10) + report},
      {"a line end at the first window's last byte", ownLine(kWindow) + report},
      {"a line end at the next window's first byte",
       ownLine(kWindow + 1) + report},
      {"a line as long as a window, inside a report",
       kOpening + kRegion + ownLine(kWindow) + kUpper + kClosing},
      {"a line over several windows, inside a report",
       kOpening + kRegion + ownLine(3 * kWindow + 7) + kUpper + kClosing},
      {"a line longer than the reader keeps, then a report",
       ownLine(LogReader::kLongestLine + 3 * kWindow + 5) + report},
      {"a region line longer than the reader keeps, inside a report",
       kOpening + kRegion + std::string(LogReader::kLongestLine + 100, ' ') +
           kUpper + kClosing},
      {"CR LF, the CR at a window's last byte",
       ownLine(kWindow - 1).insert(kWindow - 2, "\r") + report},
      {"a report in every window", ownLine(kWindow - 60) + report +
                                       ownLine(kWindow - 100) + report +
                                       ownLine(kWindow) + report},
      {"line ends only", std::string(2 * kWindow + 3, '\n') + report},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Reading expected = lineByLine(c.text);
    const Reading got = asOneBlock(c.text);
    EXPECT_EQ(summaries(got.log), summaries(expected.log));
    EXPECT_EQ(got.log.problems, expected.log.problems);
    // feedAssembled advances by the block's lineCount, so a line missed or counted twice shows
    // here even where the reports agree.
    EXPECT_EQ(got.lines, expected.lines);
  }
}

}  // namespace
