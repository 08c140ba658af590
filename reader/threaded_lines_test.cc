// threaded_lines_test.cc: a log told in blocks on threads reads exactly as
// it reads line by line, whatever the threads, the block size and the
// pieces it comes in.
#include "reader/threaded_lines.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "reader/reader_test_util.h"

namespace {

// Every report in full, with its regions, and every problem.
std::string everything(const ReadLog &log) {
  std::string text = log.problems;
  for (const LogReport &report : log.reports) {
    text += std::to_string(report.number) + " " + summary(report) + "\n";
    for (const Region &region : report.regions) {
      text += addressText(region.start) + ".." + addressText(region.end) + "\n";
    }
  }
  return text;
}

ReadLog readThreaded(const std::string &text, unsigned threads,
                     size_t blockBytes, size_t piece) {
  ReadLog log;
  LogReader reader(&log);
  reader.beginFile("log.txt");
  ThreadedLines lines(&reader, threads, blockBytes);
  for (size_t at = 0; at < text.size(); at += piece) {
    lines.feed(text.data() + at, std::min(piece, text.size() - at));
  }
  lines.finish();
  reader.endFile();
  return log;
}

TEST(ThreadedLines, ReadsAsLineByLineWhateverTheCutting) {
  if (std::getenv("TARQUELLON_QEMU_USER") != nullptr) {
    GTEST_SKIP() << "qemu-user 7.2 hangs when a program starts a thread";
  }
  const std::string opening = "Checking for free address space...\n";
  const std::string closing = "End of address space check\n";
  const std::string region =
      "  256.000Mb available from 0x10000000 to 0x20000000\n";
  const std::string higher =
      "  1024.000Mb available from 0x7F0040000000 to 0x7F0080000000\n";
  const std::string report = opening + region + higher + closing;
  const std::string longLine(LogReader::kLongestLine + 100, 'x');
  // A log with something of everything: prefixes, CR LF, application lines,
  // alerts before and after the closing line, damaged and stray region
  // lines, a report cut off by the next, lines longer than the reader keeps
  // (one whose CR falls past what is kept), and no line end at the end.
  const std::string log =
      "app: starting\n" + report + "[10:00:01] " + opening + "[10:00:01] " +
      region + "[10:00:01] " + closing +
      "tarquellon: alert: The address-space limit (RLIMIT_AS, 195.312Mb) "
      "leaves 189.676Mb to map, less than the largest free region "
      "(1024.000Mb)\n" +
      opening + region +
      "  16.000Mb available from 0x10000000 to 0x11000000\n" +
      "  999.000Mb available from 0x10000000 to 0x20000000\n" + closing +
      opening + "Mb available from nowhere\n" + region + "\r\n" + opening +
      longLine + "\n" + region + longLine + "\r\n" + closing +
      "tarquellon: alert: The free address-space report stops short at "
      "0x90000000: cannot read /proc/self/maps: Input/output error\r\n" +
      opening + region + higher + "End of address space ch";
  const std::string expected = everything(readLog(log));
  ASSERT_NE(expected.find("damaged"), std::string::npos) << expected;
  struct Cutting {
    unsigned threads;
    size_t blockBytes;
    size_t piece;
  };
  std::vector<Cutting> cuttings;
  for (const unsigned threads : {1u, 2u, 8u}) {
    for (const size_t blockBytes :
         {size_t{1}, size_t{2}, size_t{7}, size_t{64}, size_t{100},
          size_t{4096}, LogReader::kLongestLine, size_t{1} << 20}) {
      for (const size_t piece :
           {size_t{1}, size_t{13}, size_t{4096}, log.size()}) {
        cuttings.push_back({threads, blockBytes, piece});
      }
    }
  }
  for (const Cutting &c : cuttings) {
    SCOPED_TRACE(std::to_string(c.threads) + " threads, blocks of " +
                 std::to_string(c.blockBytes) + ", pieces of " +
                 std::to_string(c.piece));
    EXPECT_EQ(everything(readThreaded(log, c.threads, c.blockBytes, c.piece)),
              expected);
  }
}

}  // namespace
