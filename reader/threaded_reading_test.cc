// threaded_reading_test.cc: a log read in blocks on threads reads exactly as
// it reads line by line, whatever the threads, the block size and the
// pieces it comes in.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "reader/log/log_reader.h"
#include "reader/log/log_reader_test_util.h"
#include "reader/log/threaded_lines.h"
#include "reader/presenter.h"
#include "reader/text/figure_text.h"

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

// What a presenter prints of the files, standard output and standard error
// in one text in the order they were written, with each file read in
// blocks on `threads` threads (0: line by line), the first file's of
// blockBytes, each later one's of laterBlockBytes (0: twice the one's
// before and one); caughtUp: every whole line given to the reader after
// each piece, as a pipe is read.
std::string presented(
    const ReadOptions &options,
    const std::vector<std::pair<std::string, std::string>> &files,
    unsigned threads, size_t blockBytes, size_t piece, bool caughtUp,
    size_t laterBlockBytes = 0) {
  std::string text;
  {
    // The rows written ahead are taken where they lie, as standard output
    // takes them, and read only once the reader has had their block.
    std::vector<std::pair<const char *, size_t>> held;
    const auto release = [&] {
      for (const auto &[data, size] : held) text.append(data, size);
      held.clear();
    };
    Presenter presenter(
        options,
        [&](const std::string &out) {
          release();
          text += out;
        },
        [&](const std::string &err) {
          release();
          text += "[err] " + err;
        });
    presenter.writeHeldTo(
        [&](const char *data, size_t size) { held.emplace_back(data, size); });
    LogReader reader(&presenter);
    // One for every file, as a run keeps it, each file's blocks larger
    // than the one's before, as a file's are than a pipe's.
    ThreadedLines lines(&reader, threads == 0 ? 1 : threads, blockBytes);
    lines.afterEachBlock(release);
    size_t fileBlockBytes = blockBytes;
    for (const auto &[name, log] : files) {
      presenter.beginFile(1797000000, true);
      reader.beginFile(name);
      lines.beginFile(&reader, fileBlockBytes);
      fileBlockBytes =
          laterBlockBytes != 0 ? laterBlockBytes : fileBlockBytes * 2 + 1;
      for (size_t at = 0; at < log.size(); at += piece) {
        const size_t size = std::min(piece, log.size() - at);
        if (threads == 0) {
          reader.feed(log.data() + at, size);
        } else {
          lines.feed(log.data() + at, size);
          if (caughtUp) lines.catchUp();
        }
      }
      lines.finish();
      reader.endFile();
      text += "[reports in " + name + ": " +
              std::to_string(reader.reportsInFile()) + "]\n";
    }
    presenter.finish();
    release();
  }
  return text;
}

// inPlace: each piece written where space() says, as a file is read;
// caughtUp: every whole line given to the reader after each piece, as a
// pipe is read, *behind set where the reader had not had them all.
ReadLog readThreaded(const std::string &text, unsigned threads,
                     size_t blockBytes, size_t piece, bool inPlace,
                     bool caughtUp, bool *behind) {
  ReadLog log;
  LogReader reader(&log);
  reader.beginFile("log.txt");
  ThreadedLines lines(&reader, threads, blockBytes);
  lines.beginFile(&reader, blockBytes);
  uint64_t ends = 0;  // the line ends fed
  for (size_t at = 0; at < text.size();) {
    size_t size = std::min(piece, text.size() - at);
    size_t room = 0;
    char *space = lines.space(&room);
    if (inPlace && room > 0) {
      size = std::min(size, room);
      std::memcpy(space, text.data() + at, size);
      lines.filled(size);
    } else {
      lines.feed(text.data() + at, size);
    }
    at += size;
    if (caughtUp) {
      lines.catchUp();
      ends += static_cast<uint64_t>(
          std::count(text.data() + at - size, text.data() + at, '\n'));
      if (reader.lineNumber() != ends) *behind = true;
    }
  }
  lines.finish();
  reader.endFile();
  return log;
}

// A log with something of everything: prefixes, CR LF, application lines,
// alerts before and after the closing line, damaged and stray region lines,
// reports whose opening is lost, near forms of the report's lines, a cut
// alert, a label longer than the reader keeps,
// a report cut off by the next, lines longer than the reader keeps (one
// whose CR falls past what is kept), labels with times of every kind and
// with what CSV and JSON escape, and no line end at the end.
std::string everythingLog() {
  const std::string opening = "Checking for free address space...\n";
  const std::string closing = "End of address space check\n";
  const std::string region =
      "  256.000Mb available from 0x10000000 to 0x20000000\n";
  const std::string higher =
      "  1024.000Mb available from 0x7F0040000000 to 0x7F0080000000\n";
  const std::string report = opening + region + higher + closing;
  const std::string longLine(LogReader::kLongestLine + 100, 'x');
  const std::string longLabel(LogReader::kLongestLine * 2 + 7, 'L');
  return "app: starting\n" + region + closing + report + region + higher +
         "tarquellon: alert: The free address-space report stops sh\n" +
         "Checking for free adress space...\n" + region +
         "  256.000Mb available\xC2\xA0"
         "from 0x30000000 to 0x40000000\n" +
         "End of address spice check\n" + longLabel + opening + region +
         closing + "update available from mirror 3\n" + "Dec 17 23:00:00 " +
         report + "[10:00:01] " + opening + "[10:00:01] " + region +
         "[10:00:01] " + closing +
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
         opening + region + "2026-12-18T10:00:00Z " + opening + region +
         higher + closing + "Dec 18 10:00:01 host app: " + opening + region +
         closing + "[1766052002.25] " + opening + higher + closing +
         "Dec 18 09:00:00 \"q\", a\x1B\xFF " + opening + region + closing +
         "2026-12-17 10:00:03+01:00 " + opening + region + higher +
         "End of address space ch";
}

TEST(ThreadedLines, ReadsAsLineByLineWhateverTheCutting) {
  if (std::getenv("TARQUELLON_QEMU_USER") != nullptr) {
    GTEST_SKIP() << "qemu-user 7.2 hangs when a program starts a thread";
  }
  const std::string log = everythingLog();
  const std::string expected = everything(readLog(log));
  ASSERT_NE(expected.find("damaged"), std::string::npos) << expected;
  struct Cutting {
    unsigned threads;
    size_t blockBytes;
    size_t piece;
    bool inPlace;
    bool caughtUp;
  };
  std::vector<Cutting> cuttings;
  for (const unsigned threads : {1u, 2u, 8u}) {
    for (const size_t blockBytes :
         {size_t{1}, size_t{2}, size_t{7}, size_t{64}, size_t{100}, size_t{150},
          size_t{173}, size_t{211}, size_t{257}, size_t{331}, size_t{4096},
          LogReader::kLongestLine, size_t{1} << 20}) {
      for (const size_t piece :
           {size_t{1}, size_t{13}, size_t{4096}, log.size()}) {
        cuttings.push_back({threads, blockBytes, piece, false, false});
        cuttings.push_back({threads, blockBytes, piece, true, false});
        if (piece > 1) {
          cuttings.push_back({threads, blockBytes, piece, false, true});
        }
      }
    }
  }
  for (const Cutting &c : cuttings) {
    SCOPED_TRACE(std::to_string(c.threads) + " threads, blocks of " +
                 std::to_string(c.blockBytes) + ", pieces of " +
                 std::to_string(c.piece) +
                 (c.inPlace ? ", read in place" : "") +
                 (c.caughtUp ? ", caught up after each" : ""));
    bool behind = false;
    EXPECT_EQ(everything(readThreaded(log, c.threads, c.blockBytes, c.piece,
                                      c.inPlace, c.caughtUp, &behind)),
              expected);
    EXPECT_FALSE(behind);
  }
}

// A file's bytes from a string: up to `shown` of them, failing for any
// read of more than failOver bytes that reaches past failAt.
class StringText : public PositionedText {
 public:
  explicit StringText(const std::string &text) : text_(text) {}
  bool readAt(uint64_t offset, char *buffer, size_t size, size_t *got,
              std::string *error) const override {
    *got = 0;
    if (offset <= throwAt && offset + size > throwAt && size > 4096) {
      throw std::bad_alloc();
    }
    if (offset + size > failAt && size > failOver) {
      *error = "planted failure";
      return false;
    }
    const size_t end = std::min(shown, text_.size());
    if (offset >= end) return true;
    *got = std::min(size, end - static_cast<size_t>(offset));
    std::memcpy(buffer, text_.data() + offset, *got);
    return true;
  }
  uint64_t failAt = UINT64_MAX;
  size_t failOver = 0;
  // A worker's read (the look at a block's end reads 4096 bytes at most)
  // of the byte at throwAt throws, as a step of a worker may.
  uint64_t throwAt = UINT64_MAX;
  size_t shown = std::string::npos;

 private:
  const std::string &text_;
};

// The first `head` bytes fed, then the text read at offsets `span` bytes
// at a time, then the rest fed, as a file is read.
ReadLog readAtOffsets(const StringText &source, const std::string &text,
                      unsigned threads, size_t blockBytes, size_t head,
                      size_t span, std::string *readError) {
  ReadLog log;
  LogReader reader(&log);
  reader.beginFile("log.txt");
  ThreadedLines lines(&reader, threads, blockBytes);
  lines.beginFile(&reader, blockBytes);
  lines.feed(text.data(), head);
  uint64_t at = head;
  for (;;) {
    const uint64_t to = std::min<uint64_t>(at + span, text.size());
    const uint64_t reached = lines.readFrom(source, at, to);
    EXPECT_LE(reached, to);
    if (reached == at || !lines.readError().empty()) break;
    at = reached;
  }
  if (lines.readError().empty()) {
    lines.feed(text.data() + at, text.size() - static_cast<size_t>(at));
  }
  lines.finish();
  reader.endFile();
  *readError = lines.readError();
  return log;
}

// Each block read at its offset by its worker reads as line by line,
// whatever the blocks, where the reading at offsets begins, and how much
// of it is asked at a time; lines longer than the look for a block's last
// line end, or than a block, are read here.
TEST(ThreadedLines, ReadsAtOffsetsAsLineByLine) {
  if (std::getenv("TARQUELLON_QEMU_USER") != nullptr) {
    GTEST_SKIP() << "qemu-user 7.2 hangs when a program starts a thread";
  }
  const std::string log =
      everythingLog() + "\n" + std::string(9000, 'x') + "\n" + everythingLog();
  const std::string expected = everything(readLog(log));
  const StringText source(log);
  for (const unsigned threads : {1u, 3u, 8u}) {
    for (const size_t blockBytes :
         {size_t{1}, size_t{7}, size_t{100}, size_t{257}, size_t{4096},
          size_t{5000}, LogReader::kLongestLine, size_t{1} << 20}) {
      for (const size_t head : {size_t{0}, size_t{13}, size_t{5000}}) {
        for (const size_t span : {size_t{1000}, log.size()}) {
          SCOPED_TRACE(std::to_string(threads) + " threads, blocks of " +
                       std::to_string(blockBytes) + ", from " +
                       std::to_string(head) + ", " + std::to_string(span) +
                       " at a time");
          std::string error;
          EXPECT_EQ(everything(readAtOffsets(source, log, threads, blockBytes,
                                             head, span, &error)),
                    expected);
          EXPECT_EQ(error, "");
        }
      }
    }
  }
}

// A file given up while its blocks are in flight (its output lost) is
// read by no worker once abandon() returns: the source is freed at once,
// which the sanitizers' build would catch being read; and the blocks
// dropped reach no one, while the next file reads whole.
TEST(ThreadedLines, ReadsNothingOfAFileOnceAbandoned) {
  if (std::getenv("TARQUELLON_QEMU_USER") != nullptr) {
    GTEST_SKIP() << "qemu-user 7.2 hangs when a program starts a thread";
  }
  std::string log;
  while (log.size() < 400000) log += everythingLog();
  const std::string expected = everything(readLog(everythingLog()));
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ReadLog abandoned;
    LogReader first(&abandoned);
    first.beginFile("log.txt");
    ThreadedLines lines(&first, 8, 4096);
    lines.beginFile(&first, 4096);
    auto source = std::make_unique<StringText>(log);
    lines.readFrom(*source, 0, log.size());
    lines.abandon();
    source.reset();
    first.abandonFile();

    ReadLog next;
    LogReader second(&next);
    second.beginFile("log.txt");
    lines.beginFile(&second, 4096);
    const std::string small = everythingLog();
    lines.feed(small.data(), small.size());
    lines.finish();
    second.endFile();
    EXPECT_EQ(everything(next), expected);
  }
}

// A file that fails to read, on a worker's read or on this thread's look
// at a block's end, is named as failed; one that shrinks as it is read
// reads to where it ends.
TEST(ThreadedLines, NamesAFailedReadAtOffsets) {
  if (std::getenv("TARQUELLON_QEMU_USER") != nullptr) {
    GTEST_SKIP() << "qemu-user 7.2 hangs when a program starts a thread";
  }
  std::string log;
  while (log.size() < 200000) {
    log +=
        "Checking for free address space...\n"
        "  256.000Mb available from 0x10000000 to 0x20000000\n"
        "End of address space check\n";
  }
  // The look at a block's end reads 4096 bytes at most; the workers more.
  for (const auto &[failAt, failOver] :
       {std::pair{uint64_t{1000}, size_t{0}},
        std::pair{uint64_t{150000}, size_t{0}},
        std::pair{uint64_t{150000}, size_t{4096}}}) {
    SCOPED_TRACE(std::to_string(failAt) + ", reads over " +
                 std::to_string(failOver));
    StringText source(log);
    source.failAt = failAt;
    source.failOver = failOver;
    std::string error;
    readAtOffsets(source, log, 4, 65536, 0, log.size(), &error);
    EXPECT_EQ(error, "planted failure");
  }
  StringText shrunk(log);
  shrunk.shown = 100000;
  std::string error;
  const ReadLog read =
      readAtOffsets(shrunk, log, 4, 4096, 0, log.size(), &error);
  EXPECT_EQ(error, "");
  EXPECT_FALSE(read.reports.empty());
}

// A sink whose reports' figures, worked out on the workers, throw from
// the throwAt-th report on, as an allocation that fails there would.
struct ThrowingSink : ReadLog {
  struct Prepared : PreparedReports {
    explicit Prepared(const ThrowingSink *of) : sink(of) {}
    void clear() override {}
    bool add(const LogReport &) override {
      if (sink->added.fetch_add(1) >= sink->throwAt) throw std::bad_alloc();
      return true;
    }
    const ThrowingSink *sink;
  };
  std::unique_ptr<PreparedReports> preparedReports() const override {
    return std::make_unique<Prepared>(this);
  }
  uint64_t throwAt = UINT64_MAX;
  mutable std::atomic<uint64_t> added{0};
};

// What a worker's step throws (its read of a block, or its reports'
// figures) is thrown on the thread that gives the reader the blocks, once
// it comes to that block; a file given up before then, or after, is given
// up at once, none of its blocks waited for forever; and the threads read
// the next file whole.
TEST(ThreadedLines, ThrowsWhatAWorkerThrew) {
  if (std::getenv("TARQUELLON_QEMU_USER") != nullptr) {
    GTEST_SKIP() << "qemu-user 7.2 hangs when a program starts a thread";
  }
  const std::string report =
      "Checking for free address space...\n"
      "  256.000Mb available from 0x10000000 to 0x20000000\n"
      "End of address space check\n";
  std::string log;
  while (log.size() < 400000) log += report;
  const std::string small = everythingLog() + everythingLog() + everythingLog();
  const std::string expected = everything(readLog(small));
  constexpr size_t kBlock = 16384;  // more than the look at its end
  constexpr unsigned kThreads = 8;
  // Fewer blocks than may be in flight at once: none is taken back before
  // the file is finished or given up.
  constexpr uint64_t kFew = kBlock * 10;
  static_assert(kFew < kBlock * kThreads * ThreadedLines::kBlocksPerThread);
  struct Case {
    const char *name;
    uint64_t readThrowsAt;    // the worker's read of the block with it
    uint64_t reportThrowsAt;  // the report's figures, from the Nth on
    uint64_t readTo;          // how much is given to the threads
    bool finished;            // the file finished, else given up
  };
  for (const Case &c : {
           Case{"a block's read, given up", kBlock * 3, UINT64_MAX, kFew,
                false},
           Case{"a block's read, finished", kBlock * 3, UINT64_MAX, kFew, true},
           Case{"a late block's read, finished", log.size() - kBlock,
                UINT64_MAX, log.size(), true},
           Case{"a block's read, many after it", kBlock * 3, UINT64_MAX,
                log.size(), true},
           Case{"a report's figures, given up", UINT64_MAX, 500, kFew, false},
           Case{"a report's figures, finished", UINT64_MAX, 500, log.size(),
                true},
       }) {
    SCOPED_TRACE(c.name);
    ThrowingSink sink;
    sink.throwAt = c.reportThrowsAt;
    LogReader reader(&sink);
    reader.beginFile("log.txt");
    ThreadedLines lines(&reader, kThreads, kBlock);
    lines.beginFile(&reader, kBlock);
    StringText source(log);
    source.throwAt = c.readThrowsAt;
    if (c.finished) {
      EXPECT_THROW(
          {
            lines.readFrom(source, 0, c.readTo);
            lines.finish();
          },
          std::bad_alloc);
    } else {
      lines.readFrom(source, 0, c.readTo);
    }
    lines.abandon();
    reader.abandonFile();

    ReadLog next;
    LogReader second(&next);
    second.beginFile("log.txt");
    lines.beginFile(&second, kBlock);
    lines.feed(small.data(), small.size());
    lines.finish();
    second.endFile();
    EXPECT_EQ(everything(next), expected);
  }
}

// A file one byte shorter than it was when a block's last bytes are looked
// at: what was read is read on as one stream, the block's last line
// joined with what comes after it, and no byte of an earlier look taken
// for the block's line end.
TEST(ThreadedLines, ReadsOnAfterALookCutShortByAByte) {
  if (std::getenv("TARQUELLON_QEMU_USER") != nullptr) {
    GTEST_SKIP() << "qemu-user 7.2 hangs when a program starts a thread";
  }
  constexpr size_t kBlock = 4096;  // as large as the look, which ends a line
  const std::string opening =
      "Checking for free address space...\n"
      "  256.000Mb available from 0x10000000 to 0x20000000\n";
  std::string file =
      opening + std::string(kBlock - opening.size() - 1, 'a') + "\n";
  const std::string cut = "  1024.000Mb available from 0x40000000 to 0x8000";
  file += std::string(kBlock - 1 - cut.size() - 1, 'b') + "\n" + cut;
  ASSERT_EQ(file.size(), 2 * kBlock - 1);
  const std::string rest = "0000\nEnd of address space check\n";
  const std::string expected = everything(readLog(file + rest));
  file += "Z";  // the byte the file no longer holds
  StringText source(file);
  source.shown = 2 * kBlock - 1;
  ReadLog log;
  LogReader reader(&log);
  reader.beginFile("log.txt");
  ThreadedLines lines(&reader, 2, kBlock);
  lines.beginFile(&reader, kBlock);
  EXPECT_EQ(lines.readFrom(source, 0, 2 * kBlock), 2 * kBlock);
  lines.feed(rest.data(), rest.size());
  lines.finish();
  reader.endFile();
  EXPECT_EQ(lines.readError(), "");
  EXPECT_EQ(everything(log), expected);
  ASSERT_EQ(log.reports.size(), 1u);
  EXPECT_EQ(log.reports[0].status, ReportStatus::whole);
}

// The presenter works each report's figures, time and row out ahead on the
// threads: what it prints is the same, byte for byte and in the same order
// on standard output and standard error, as line by line.
TEST(ThreadedLines, PresentsAsLineByLineWhateverTheCutting) {
  if (std::getenv("TARQUELLON_QEMU_USER") != nullptr) {
    GTEST_SKIP() << "qemu-user 7.2 hangs when a program starts a thread";
  }
  const std::string log = everythingLog();
  // A second file, whose numbers go on from the first's.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"log.txt", log}, {"other.log", log.substr(log.size() / 3)}};
  struct Form {
    const char *name;
    ReadOptions options;
  };
  std::vector<Form> forms = {{"table", {}}};
  const auto add = [&forms](const char *name, auto change) {
    ReadOptions options;
    change(&options);
    forms.push_back({name, options});
  };
  add("csv", [](ReadOptions *o) { o->format = OutputFormat::csv; });
  add("json", [](ReadOptions *o) { o->format = OutputFormat::json; });
  add("table, fits", [](ReadOptions *o) { o->fits = 64 << 20; });
  add("csv, fits", [](ReadOptions *o) {
    o->format = OutputFormat::csv;
    o->fits = 64 << 20;
  });
  add("json, fits", [](ReadOptions *o) {
    o->format = OutputFormat::json;
    o->fits = 64 << 20;
  });
  add("table, files", [](ReadOptions *o) { o->showFiles = true; });
  add("changes", [](ReadOptions *o) { o->changes = true; });
  add("chart", [](ReadOptions *o) { o->chart = true; });
  add("changes, chart", [](ReadOptions *o) {
    o->changes = true;
    o->chart = true;
  });
  add("fail below", [](ReadOptions *o) { o->failBelow = 512 << 20; });
  for (const Form &form : forms) {
    const std::string expected =
        presented(form.options, files, 0, 1, log.size(), false);
    for (const unsigned threads : {1u, 2u, 8u}) {
      for (const size_t blockBytes :
           {size_t{1}, size_t{7}, size_t{100}, size_t{150}, size_t{173},
            size_t{211}, size_t{257}, size_t{331}, size_t{4096},
            LogReader::kLongestLine, size_t{1} << 20}) {
        for (const auto &[piece, caughtUp] :
             {std::pair{size_t{13}, false}, std::pair{log.size(), false},
              std::pair{size_t{13}, true}}) {
          SCOPED_TRACE(std::string(form.name) + ", " + std::to_string(threads) +
                       " threads, blocks of " + std::to_string(blockBytes) +
                       ", pieces of " + std::to_string(piece) +
                       (caughtUp ? ", caught up after each" : ""));
          EXPECT_EQ(presented(form.options, files, threads, blockBytes, piece,
                              caughtUp),
                    expected);
        }
      }
    }
  }
}

// A pipe gone quiet: the reader shows the closed report on its own, the
// alert that comes after it is that report's, and the next report is
// numbered after it, as line by line.
TEST(ThreadedLines, NumbersOnAfterThePipeWentQuiet) {
  if (std::getenv("TARQUELLON_QEMU_USER") != nullptr) {
    GTEST_SKIP() << "qemu-user 7.2 hangs when a program starts a thread";
  }
  const std::string report =
      "Checking for free address space...\n"
      "  256.000Mb available from 0x10000000 to 0x20000000\n"
      "End of address space check\n";
  const std::string later =
      "tarquellon: alert: The free address-space report stops short at "
      "0x90000000: cannot read\n" +
      report;
  ReadLog log;
  LogReader reader(&log);
  reader.beginFile("-");
  ThreadedLines lines(&reader, 2, 64);
  lines.feed(report.data(), report.size());
  lines.catchUp();
  reader.idle();
  lines.feed(later.data(), later.size());
  lines.finish();
  reader.endFile();
  std::vector<uint64_t> numbers;
  for (const LogReport &one : log.reports) numbers.push_back(one.number);
  EXPECT_EQ(numbers, (std::vector<uint64_t>{1, 2}));
  ASSERT_EQ(log.amendedReports.size(), 1u);
  EXPECT_EQ(log.amendedReports[0].status, ReportStatus::stopsShort);
  EXPECT_EQ(log.reports[0].status, ReportStatus::stopsShort);
}

// The blocks kept from a file read in small blocks make room for a later
// file's larger ones, filled whole.
TEST(ThreadedLines, TakesLargerBlocksForALaterFile) {
  if (std::getenv("TARQUELLON_QEMU_USER") != nullptr) {
    GTEST_SKIP() << "qemu-user 7.2 hangs when a program starts a thread";
  }
  std::string large;
  while (large.size() < 600000) {
    large +=
        "Checking for free address space...\n"
        "  256.000Mb available from 0x10000000 to 0x20000000\n"
        "End of address space check\n";
  }
  const std::vector<std::pair<std::string, std::string>> files = {
      {"small.log", everythingLog()}, {"large.log", large}};
  ReadOptions options;
  options.changes = true;
  const std::string expected =
      presented(options, files, 0, 1, large.size(), false);
  EXPECT_EQ(presented(options, files, 2, 100, large.size(), false, 1 << 18),
            expected);
}

// One pool for two readers in turn, as the baseline's runs and then the
// run's files are read: each presenter prints what it prints line by line,
// its own rows worked out ahead, none of the other's.
TEST(ThreadedLines, ServesOneReaderAfterAnother) {
  if (std::getenv("TARQUELLON_QEMU_USER") != nullptr) {
    GTEST_SKIP() << "qemu-user 7.2 hangs when a program starts a thread";
  }
  const std::string log = everythingLog();
  ReadOptions plain;
  ReadOptions changes;
  changes.changes = true;
  changes.format = OutputFormat::csv;
  const std::vector<std::pair<std::string, std::string>> files = {
      {"log.txt", log}};
  std::string first;
  std::string second;
  {
    Presenter one(
        plain, [&](const std::string &out) { first += out; },
        [&](const std::string &err) { first += "[err] " + err; });
    Presenter other(
        changes, [&](const std::string &out) { second += out; },
        [&](const std::string &err) { second += "[err] " + err; });
    LogReader oneReader(&one);
    LogReader otherReader(&other);
    ThreadedLines lines(&oneReader, 3, 200);
    for (auto [presenter, reader] :
         {std::pair{&one, &oneReader}, std::pair{&other, &otherReader}}) {
      presenter->beginFile(1797000000, true);
      reader->beginFile("log.txt");
      lines.beginFile(reader, 200);
      lines.feed(log.data(), log.size());
      lines.finish();
      reader->endFile();
      presenter->finish();
    }
  }
  const auto alone = [&](const ReadOptions &options) {
    std::string text = presented(options, files, 0, 1, log.size(), false);
    const size_t named = text.find("[reports in ");
    return text.erase(named, text.find('\n', named) + 1 - named);
  };
  EXPECT_EQ(first, alone(plain));
  EXPECT_EQ(second, alone(changes));
}

}  // namespace
