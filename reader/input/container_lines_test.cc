// container_lines_test.cc: a container's and the journal's logs read as the
// plain log of the same lines, with each line's own time; what cannot be
// read named at its line; times by arrival.
#include "reader/input/container_lines.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "reader/log/found_time.h"
#include "reader/log/log_reader_test_util.h"
#include "reader/log/threaded_lines.h"
#include "reader/time/line_frame.h"

namespace {

const std::vector<std::string> kLines = {
    "Checking for free address space...",
    "  1024.000Mb available from 0x10000000 to 0x50000000",
    "  17.000Mb available from 0xC0000000 to 0xC1100000",
    "End of address space check",
    "app: working",
    "Checking for free address space...",
    "  256.000Mb available from 0x40000000 to 0x50000000",
    "End of address space check",
};

// The time of kLines[i], as a container runtime writes it.
std::string timeOf(size_t i) {
  // The index is both the second and the ninth digit of the fraction, so a time names its line:
  // timeOf(5) is 2026-12-18T10:00:05.123456785Z. It has to be a single digit, which eight lines
  // keep to.
  return "2026-12-18T10:00:0" + std::to_string(i) + ".12345678" +
         std::to_string(i) + "Z";
}

std::string plainLog() {
  std::string text;
  for (const std::string &line : kLines) text += line + "\n";
  return text;
}

// Each record's time, or past the first "later", which is no time.
std::string dockerLog(bool timed = true) {
  std::string text;
  for (size_t i = 0; i < kLines.size(); ++i) {
    // The log text ends in the JSON escape \n, a backslash and an n in the file, so that the
    // record itself stays on one line. The first record keeps a real time even when timed is
    // false: without a text "time" beside "log" the form could still be found, but the opening
    // line should look as a runtime writes it.
    text += "{\"log\":\"" + kLines[i] +
            "\\n\",\"stream\":\"stdout\",\"time\":\"" +
            (timed || i == 0 ? timeOf(i) : "later") + "\"}\n";
  }
  return text;
}

// journalctl -o json, the second line's MESSAGE as its bytes.
std::string journalLog() {
  std::string text;
  for (size_t i = 0; i < kLines.size(); ++i) {
    std::string message = "\"" + kLines[i] + "\"";
    // An array of byte values is the journal's other way to write a message; it must read as the
    // same line the string would.
    if (i == 1) {
      message = "[";
      for (const char c : kLines[i]) {
        message += std::to_string(static_cast<unsigned char>(c)) + ",";
      }
      // The comma after the last number becomes the closing bracket.
      message.back() = ']';
    }
    // Records are 500001 µs apart, so that the seconds and the fraction both move: index 5 is
    // 2500005 µs after the first and reads as 10:00:02.500005Z. __CURSOR is a field the reader
    // does not ask for, and it has to be passed over.
    text += "{\"__CURSOR\":\"s=0;i=" + std::to_string(i) +
            "\",\"__REALTIME_TIMESTAMP\":\"" +
            std::to_string(1766052000000000 + i * 500001) +
            "\",\"_PID\":\"7\",\"MESSAGE\":" + message + "}\n";
  }
  return text;
}

std::string criLog() {
  std::string text;
  for (size_t i = 0; i < kLines.size(); ++i) {
    // The text follows the one space after the tag, so a region line's two leading spaces make
    // three in a row, of which two must survive.
    text += timeOf(i) + " stdout F " + kLines[i] + "\n";
  }
  return text;
}

struct Read {
  ReadLog log;
  ContainerLines::Form form = ContainerLines::Form::undecided;
  int copied = 0;  // the pieces not passed on from where they were given
};

// Reads text as tarquellon-read does, in pieces of piece bytes, line by
// line (threads 0) or in blocks of blockBytes on threads; arrivals[i] is
// the time the i-th piece arrived, where there are any.
Read readContainer(const std::string &text, size_t piece, unsigned threads = 0,
                   size_t blockBytes = 64,
                   const std::vector<LogTime> &arrivals = {}) {
  // The chain under test: ContainerLines turns the text into lines and hands them to the
  // LogReader, either directly or through ThreadedLines. given and givenSize tell the callback
  // which piece is being fed, so that it can see whether the bytes it gets are that piece's own.
  Read read;
  LogReader reader(&read.log);
  reader.beginFile("log.txt");
  // Built with one thread when threads is 0, as it needs a count; the lines then go to the reader
  // directly and none pass through it.
  ThreadedLines lines(&reader, threads == 0 ? 1 : threads, blockBytes);
  const char *given = nullptr;
  size_t givenSize = 0;
  ContainerLines containers(
      [&](const char *data, size_t size) {
        // Bytes that lie outside the current piece came from one of ContainerLines' own buffers,
        // so they count as copied.
        if (given == nullptr || data < given ||
            data + size > given + givenSize) {
          ++read.copied;
        }
        if (threads == 0) {
          reader.feed(data, size);
        } else {
          lines.feed(data, size);
        }
      },
      [&reader] { reader.setFramed(true); });
  // Asked for before the first piece: the setting is looked at when the form is decided, and a
  // plain log is framed because of it.
  if (!arrivals.empty()) containers.timeByArrival();
  for (size_t at = 0, i = 0; at < text.size(); at += piece, ++i) {
    if (!arrivals.empty()) containers.arrived(arrivals[i % arrivals.size()]);
    given = text.data() + at;
    givenSize = std::min(piece, text.size() - at);
    containers.feed(given, givenSize);
  }
  // No piece is being fed any more, so whatever finish() passes on counts as copied.
  given = nullptr;
  // The order follows the data: ContainerLines gives up its last record and pending text first,
  // then the threads finish the lines they hold, and then the reader ends the file. Ended sooner,
  // the reader would miss the last lines.
  containers.finish();
  lines.finish();
  reader.endFile();
  read.form = containers.form();
  return read;
}

// The time of each report in order, as text; "-" stands for a report without one, so that a
// missing time shows in a failed comparison.
std::vector<std::string> lineTimes(const ReadLog &log) {
  std::vector<std::string> times;
  for (const LogReport &report : log.reports) {
    times.push_back(report.lineTime ? isoTimeText(*report.lineTime) : "-");
  }
  return times;
}

std::vector<std::string> writers(const ReadLog &log) {
  std::vector<std::string> all;
  for (const LogReport &report : log.reports) all.push_back(report.writer);
  return all;
}

// With this variable set in the environment, whatever its value, the cases that need threads are
// passed over and the ones without still run.
bool threadsStart() { return std::getenv("TARQUELLON_QEMU_USER") == nullptr; }

TEST(ContainerLines, ReadsEachFormAsThePlainLogWithItsLinesTimes) {
  const ReadLog plain = readLog(plainLog());
  // Asserted first, since the forms below are compared with this result: were the plain log read
  // wrongly, their agreeing with it would prove nothing.
  ASSERT_EQ(summaries(plain),
            (std::vector<std::string>{"1 [] whole 2", "6 [] whole 1"}));
  // The times expected are those of the opening lines, index 0 and 5. The journal's differ from
  // the other two because its records carry microseconds from a start of their own.
  const struct {
    const char *name;
    std::string text;
    ContainerLines::Form form;
    std::vector<std::string> times;
    std::vector<std::string> writers;
  } kForms[] = {
      {"docker",
       dockerLog(),
       ContainerLines::Form::docker,
       {timeOf(0), timeOf(5)},
       {"stdout", "stdout"}},
      {"journal",
       journalLog(),
       ContainerLines::Form::journal,
       {"2025-12-18T10:00:00.000000Z", "2025-12-18T10:00:02.500005Z"},
       {"pid 7", "pid 7"}},
      {"cri",
       criLog(),
       ContainerLines::Form::cri,
       {timeOf(0), timeOf(5)},
       {"stdout", "stdout"}},
  };
  for (const auto &form : kForms) {
    // Pieces of one byte put a break at every place a record can be broken, pieces of seven fall
    // out of step with the records, and the whole text at once takes the path where records are
    // read in place.
    for (const size_t piece : {size_t{1}, size_t{7}, form.text.size()}) {
      for (const unsigned threads : {0u, 3u}) {
        if (threads > 0 && !threadsStart()) continue;
        SCOPED_TRACE(std::string(form.name) + ", pieces of " +
                     std::to_string(piece) + ", threads " +
                     std::to_string(threads));
        const Read read = readContainer(form.text, piece, threads);
        EXPECT_EQ(read.form, form.form);
        EXPECT_EQ(summaries(read.log), summaries(plain));
        // No problems at all: a record read only in part would leave a note here even if the
        // reports came out alike.
        EXPECT_EQ(read.log.problems, "");
        EXPECT_EQ(lineTimes(read.log), form.times);
        EXPECT_EQ(writers(read.log), form.writers);
      }
    }
  }
}

// Each report's writer, as the log names it of its opening line: a
// journal's _PID (a number, or none), a container's stream.
TEST(ContainerLines, NamesEachReportsWriter) {
  const std::string report[] = {"Checking for free address space...",
                                "  1024.000Mb available from 0x10000000 to "
                                "0x50000000",
                                "End of address space check"};
  // Takes the _PID field as raw JSON with its comma, so that a case can give it as a string, as a
  // number, or leave it out with an empty text. Each entry becomes one report of three records, a
  // second apart.
  const auto journal = [&report](const std::vector<std::string> &pids) {
    std::string text;
    for (size_t r = 0; r < pids.size(); ++r) {
      for (size_t i = 0; i < 3; ++i) {
        // Report r, line i is stamped r * 3 + i seconds after the start, so the times rise through
        // the whole log.
        text += "{\"__REALTIME_TIMESTAMP\":\"" +
                std::to_string(1766052000000000 + (r * 3 + i) * 1000000) +
                "\"," + pids[r] + "\"MESSAGE\":\"" + report[i] + "\"}\n";
      }
    }
    return text;
  };
  // The same for CRI: each entry names the stream of one report. The second is written as one
  // digit, which holds for up to three reports of three lines.
  const auto cri = [&report](const std::vector<std::string> &streams) {
    std::string text;
    for (size_t r = 0; r < streams.size(); ++r) {
      for (size_t i = 0; i < 3; ++i) {
        text += "2026-12-18T10:00:0" + std::to_string(r * 3 + i) + "Z " +
                streams[r] + " F " + report[i] + "\n";
      }
    }
    return text;
  };
  // In the second case the three writers are "pid 333", none for the missing field and none for
  // "3a", which is not all digits; the last two reports are still read without a problem.
  const struct {
    const char *name;
    std::string text;
    std::vector<std::string> writers;
  } cases[] = {
      {"two processes in one journal",
       journal({"\"_PID\":\"111\",", "\"_PID\":\"222\",", "\"_PID\":\"111\","}),
       {"pid 111", "pid 222", "pid 111"}},
      {"a _PID as a number, none, and not a number",
       journal({"\"_PID\":333,", "", "\"_PID\":\"3a\","}),
       {"pid 333", "", ""}},
      {"a container's two streams",
       cri({"stdout", "stderr", "stdout"}),
       {"stdout", "stderr", "stdout"}},
  };
  for (const auto &c : cases) {
    for (const unsigned threads : {0u, 3u}) {
      if (threads > 0 && !threadsStart()) continue;
      SCOPED_TRACE(std::string(c.name) + ", threads " +
                   std::to_string(threads));
      const Read read = readContainer(c.text, c.text.size(), threads);
      EXPECT_EQ(read.log.problems, "");
      EXPECT_EQ(writers(read.log), c.writers);
    }
  }
}

TEST(ContainerLines, JoinsAStreamsPartialLinesAtTheLineThatEndsThem) {
  // The first region line comes in three records, stderr's line between
  // them; CRI's in two. Each record stays a line, so that the reader's
  // numbers are the file's: the joined text is read at its last record.
  const std::string docker =
      "{\"log\":\"Checking for free address space...\\n\",\"stream\":"
      "\"stdout\",\"time\":\"2026-12-18T10:00:00Z\"}\n"
      "{\"log\":\"  1024.000Mb available \",\"stream\":\"stdout\",\"time\":"
      "\"2026-12-18T10:00:01Z\"}\n"
      "{\"log\":\"Checking for free address space...\\n\",\"stream\":"
      "\"stderr\",\"time\":\"2026-12-18T10:00:02Z\"}\n"
      "{\"log\":\"from 0x10000000 \",\"stream\":\"stdout\",\"time\":"
      "\"2026-12-18T10:00:03Z\"}\n"
      "{\"log\":\"to 0x50000000\\n\",\"stream\":\"stdout\",\"time\":"
      "\"2026-12-18T10:00:04Z\"}\n"
      "{\"log\":\"End of address space check\\n\",\"stream\":\"stdout\","
      "\"time\":\"2026-12-18T10:00:05Z\"}\n";
  // The last record is partial and nothing follows it, so finish() has to bring its text out.
  const std::string cri =
      "2026-12-18T10:00:00Z stdout F Checking for free address space...\n"
      "2026-12-18T10:00:01Z stdout P   1024.000Mb available from \n"
      "2026-12-18T10:00:02Z stderr F Checking for free address space...\n"
      "2026-12-18T10:00:03Z stdout F 0x10000000 to 0x50000000\n"
      "2026-12-18T10:00:04Z stdout F End of address space check\n"
      "2026-12-18T10:00:05Z stdout P Checking for free address space...\n";
  for (const auto &[text, reports] :
       {std::pair{docker,
                  std::vector<std::string>{
                      "1 [] cut off 0: no closing line before the "
                      "next report, at line 3",
                      "3 [] whole 1"}},
        std::pair{cri, std::vector<std::string>{
                           "1 [] cut off 0: no closing line before the next "
                           "report, at line 3",
                           "3 [] whole 1",
                           "7 [] cut off 0: the input ends before its "
                           "closing line"}}}) {
    SCOPED_TRACE(text);
    const Read read = readContainer(text, 5);
    EXPECT_EQ(summaries(read.log), reports);
    EXPECT_EQ(read.log.problems, "");
  }
  // The stderr report's lines are stdout's, which go on after it: the
  // joined line is the file's line 5 (Docker) or 4 (CRI).
  const ReadLog dockerRead = readContainer(docker, 9).log;
  ASSERT_EQ(dockerRead.reports.size(), 2u);
  // The time is that of stderr's own record, the third, and not of the stdout text still pending
  // around it.
  EXPECT_EQ(isoTimeText(*dockerRead.reports[1].lineTime),
            "2026-12-18T10:00:02Z");
  // A partial line with no line after it is read at the end.
  const ReadLog criRead = readContainer(cri, 9).log;
  ASSERT_EQ(criRead.reports.size(), 3u);
  // The log has six records: the pending text is a line of its own after the sixth, and keeps the
  // time that record carried.
  EXPECT_EQ(criRead.reports[2].line, 7u);
  EXPECT_EQ(isoTimeText(*criRead.reports[2].lineTime), "2026-12-18T10:00:05Z");
}

TEST(ContainerLines, NamesEachRecordItCannotReadAtItsLine) {
  // The opening record stands first in its case because the first line settles the form: a damaged
  // record in its place would make the whole log a plain one.
  const std::string opening =
      "{\"log\":\"Checking for free address space...\\n\",\"stream\":"
      "\"stdout\",\"time\":\"2026-12-18T10:00:00Z\"}\n";
  const std::string closing =
      "{\"log\":\"End of address space check\\n\",\"time\":"
      "\"2026-12-18T10:00:01Z\"}\n";
  const std::string journalOpening =
      "{\"__REALTIME_TIMESTAMP\":\"1766052000000000\",\"MESSAGE\":\"Checking "
      "for free address space...\"}\n";
  const std::string criOpening =
      "2026-12-18T10:00:00Z stdout F Checking for free address space...\n";
  // Some cases sit right at a limit. The long record holds 1 MiB of text and ten bytes of JSON
  // around it, so it is over. 253402300800000000 is one microsecond past the latest time taken.
  // The number of twenty digits is refused by its length, before it is turned into an integer. The
  // byte list holds 256, one more than a byte can be.
  const struct {
    std::string first;
    std::string damaged;
    std::string named;
  } kCases[] = {
      {opening, "{\"log\":\"  17.000Mb available from 0x1\n",
       "damaged JSON, at byte 38: syntax error while parsing value - invalid "
       "string: missing closing quote; last read: '\"  17.000Mb available "
       "from 0x1': a Docker log record not read"},
      {opening, "{\"log\":\"x\\n\",\"time\":\"2026-12-18T10:00:00Z\"}}\n",
       "damaged JSON, at byte 44: syntax error while parsing value - "
       "unexpected '}'; expected end of input: a Docker log record not read"},
      {opening, "[\"log\"]\n",
       "damaged JSON, not a JSON object: a Docker log "
       "record not read"},
      {opening, "{\"stream\":\"stdout\",\"time\":\"2026-12-18T10:00:00Z\"}\n",
       "a Docker log record without its \"log\" text"},
      {opening, "{\"log\":\"x\\n\",\"time\":\"2026-12-18 10:00:00Z\"}\n",
       "a Docker log record whose \"time\" is not an RFC 3339 time"},
      {opening, "{\"log\":\"x\\n\"}\n",
       "a Docker log record whose \"time\" is not an RFC 3339 time"},
      {opening,
       "{\"log\":\"" + std::string(ContainerLines::kLongestRecord, 'x') +
           "\"}\n",
       "a record longer than 1 MiB: not read"},
      {journalOpening, "{\"__REALTIME_TIMESTAMP\":\"17660520000000x\"}\n",
       "a journal record whose __REALTIME_TIMESTAMP is not microseconds since "
       "the epoch"},
      {journalOpening,
       "{\"__REALTIME_TIMESTAMP\":\"99999999999999999999\",\"MESSAGE\":\"x\"}"
       "\n",
       "a journal record whose __REALTIME_TIMESTAMP is not microseconds since "
       "the epoch"},
      {journalOpening,
       "{\"__REALTIME_TIMESTAMP\":\"253402300800000000\",\"MESSAGE\":\"x\"}\n",
       "a journal record whose __REALTIME_TIMESTAMP is not microseconds since "
       "the epoch"},
      {journalOpening,
       "{\"__REALTIME_TIMESTAMP\":\"1766052000000001\",\"MESSAGE\":null}\n",
       "a journal record whose MESSAGE is null: longer than journalctl shows "
       "it without --all"},
      {journalOpening,
       "{\"__REALTIME_TIMESTAMP\":\"1766052000000001\",\"MESSAGE\":[1,256]}\n",
       "a journal record whose MESSAGE is neither text nor bytes"},
      {journalOpening, "{\"__REALTIME_TIMESTAMP\":\"1766052000000001\"\n",
       "damaged JSON, at byte 43: syntax error while parsing object - "
       "unexpected end of input; expected '}': a journal record not read"},
      {criOpening, "2026-12-18T10:00:01Z stdout X  17.000Mb\n",
       "not a line of a CRI log (TIME STREAM F|P TEXT)"},
      {criOpening, "2026-12-18T10:00:01 stdout F  17.000Mb\n",
       "a CRI log line whose time is not an RFC 3339 time"},
  };
  for (const auto &item : kCases) {
    SCOPED_TRACE(item.damaged.substr(0, 80));
    const Read read = readContainer(item.first + item.damaged, 1000);
    EXPECT_EQ(read.log.problems, "log.txt:2: " + item.named + "\n");
    ASSERT_EQ(read.log.reports.size(), 1u);
    // The report may lack the line: it is damaged, not cut off.
    EXPECT_EQ(summary(read.log.reports[0]), "1 [] damaged 0: " + item.named);
  }
}

TEST(ContainerLines, TellsTheFormFromTheFirstLine) {
  // Near misses stand beside the real forms: a CRI time needs its zone, the second word must be
  // stdout or stderr, and "log" alone does not make a Docker log. The tag F:x:y counts by its
  // first part, F. The journal is told by __REALTIME_TIMESTAMP.
  const struct {
    const char *name;
    std::string first;
    ContainerLines::Form form;
  } kFirsts[] = {
      {"CRI", "2026-12-18T10:00:00Z stdout F app\n", ContainerLines::Form::cri},
      {"CRI, its tags joined", "2026-12-18T10:00:00Z stderr F:x:y app\n",
       ContainerLines::Form::cri},
      {"CRI, CR LF and no text", "2026-12-18T10:00:00Z stdout F\r\n",
       ContainerLines::Form::cri},
      {"CRI, a time without its zone", "2026-12-18T10:00:00.5 stdout F app\n",
       ContainerLines::Form::plain},
      {"a host for the stream", "2026-12-18T10:00:00Z host F app\n",
       ContainerLines::Form::plain},
      {"Docker", "{\"log\":\"x\\n\",\"time\":\"2026-12-18T10:00:00Z\"}\n",
       ContainerLines::Form::docker},
      {"Docker's \"log\" without its \"time\"",
       "{\"log\":\"x\\n\",\"stream\":\"stdout\"}\n",
       ContainerLines::Form::plain},
      {"the journal", "{\"MESSAGE\":\"x\",\"__REALTIME_TIMESTAMP\":\"1\"}\n",
       ContainerLines::Form::journal},
  };
  for (const auto &first : kFirsts) {
    SCOPED_TRACE(first.name);
    // Pieces of three bytes make the first line arrive broken, so the form has to be worked out
    // from the gathered text.
    EXPECT_EQ(readContainer(first.first, 3).form, first.form);
  }
}

// CR LF line ends are line ends: a blank record is an empty line, and a
// partial one's CR is not its text.
TEST(ContainerLines, ReadsCrLfLineEndsAsLineEnds) {
  // The blank line falls between two partial records: it must take up a line and yet not end the
  // pending text, which goes on to "to 0x50000000" two records later.
  const std::string cri =
      "2026-12-18T10:00:00Z stdout F Checking for free address space...\n"
      "2026-12-18T10:00:01Z stdout P   1024.000Mb available \n"
      "\n"
      "2026-12-18T10:00:02Z stdout P from 0x10000000 \n"
      "2026-12-18T10:00:03Z stdout F to 0x50000000\n"
      "2026-12-18T10:00:04Z stdout F End of address space check\n";
  std::string crLf;
  // Puts a carriage return before each line feed and changes nothing else, so any difference in
  // the reports comes from the line ends.
  for (const char c : cri) {
    if (c == '\n') crLf += '\r';
    crLf += c;
  }
  const Read lf = readContainer(cri, 7);
  // Shows first that the log with plain line feeds gives one whole report with its region joined;
  // the other is then compared with it.
  ASSERT_EQ(summaries(lf.log), std::vector<std::string>{"1 [] whole 1"});
  const Read read = readContainer(crLf, 7);
  EXPECT_EQ(read.form, ContainerLines::Form::cri);
  EXPECT_EQ(summaries(read.log), summaries(lf.log));
  EXPECT_EQ(read.log.problems, "");
}

TEST(ContainerLines, ReadsRecordsUpToTheLongestWhole) {
  const std::string opening =
      "{\"log\":\"Checking for free address space...\\n\",\"time\":"
      "\"2026-12-18T10:00:00Z\"}\n";
  // The record is built from a fixed head and tail with filler between, so its length can be set
  // to the byte.
  const std::string head = "{\"log\":\"app: ";
  const std::string tail = "\\n\",\"time\":\"2026-12-18T10:00:00Z\"}";
  for (const size_t size :
       {ContainerLines::kLongestRecord, ContainerLines::kLongestRecord + 1}) {
    SCOPED_TRACE(size);
    // The filler is what head and tail leave of size, so the record has exactly that many bytes.
    // Its line feed is added after and is not part of the limit: kLongestRecord bytes are read,
    // one more is not.
    const std::string record =
        head + std::string(size - head.size() - tail.size(), 'x') + tail;
    // Pieces of 4096 bytes make the record gather over many calls, so the limit is tested against
    // the sum and not against one piece. The short opening record has settled the form by then.
    const Read read = readContainer(opening + record + "\n", 4096);
    EXPECT_EQ(read.log.problems,
              size > ContainerLines::kLongestRecord
                  ? "log.txt:2: a record longer than 1 MiB: not read\n"
                  : "");
  }
}

TEST(ContainerLines, ReadsAJournalMessageOfSeveralLinesAsItsLines) {
  const Read read = readContainer(
      "{\"__REALTIME_TIMESTAMP\":\"1797588000000000\",\"MESSAGE\":\"Checking "
      "for free address space...\\n!app: a line of its own\\n  256.000Mb "
      "available from 0x40000000 to "
      "0x50000000\\nEnd of address space check\\n\"}\n"
      // The line end that ends a message ends its last line: no line more.
      "{\"__REALTIME_TIMESTAMP\":\"1797588001000000\",\"MESSAGE\":\"Checking "
      "for free address space...\"}\n"
      "{\"__REALTIME_TIMESTAMP\":\"1797588002000000\",\"MESSAGE\":\"End of "
      "address space check\\n\"}\n",
      10);
  EXPECT_EQ(summaries(read.log),
            (std::vector<std::string>{"1 [] whole 1", "5 [] whole 0"}));
  EXPECT_EQ(read.log.problems, "");
  // The time of a report is that of the record holding its opening line: the second opens in the
  // record one second later and closes in the one after that.
  EXPECT_EQ(lineTimes(read.log),
            (std::vector<std::string>{"2026-12-18T10:00:00.000000Z",
                                      "2026-12-18T10:00:01.000000Z"}));
}

TEST(ContainerLines, PassesAPlainLogOnAsItIs) {
  // First lines that come close to a form and miss it: JSON without the fields looked for, CRI
  // without a tag, a host in the stream's place, "log" without "time", a line too long to hold,
  // and JSON that is damaged. Taking one of them for a container's log would turn the lines after
  // it into notes. The empty text has no first line at all.
  for (const std::string &text :
       {plainLog(),
        "{\"level\":\"info\",\"msg\":\"a JSON logger's\"}\n" + plainLog(),
        "2026-12-18T10:00:00Z stdout Checking\n" + plainLog(),
        "2026-12-18T10:00:00Z host F Checking\n" + plainLog(),
        "{\"log\":\"x\\n\",\"stream\":\"stdout\"}\n" + plainLog(),
        // A first line longer than a record, its opening words at its end.
        std::string(ContainerLines::kLongestRecord + 100, 'x') + " " +
            plainLog(),
        "{\"log\":\"x\\n\" damaged\n" + plainLog(), std::string("")}) {
    SCOPED_TRACE(text.substr(0, 40));
    // In pieces of four bytes nearly every first line spans several calls. It is held back and
    // passed on once from the holding buffer, which makes the one copy counted below; the empty
    // text passes nothing on.
    const Read read = readContainer(text, 4);
    EXPECT_EQ(read.form, ContainerLines::Form::plain);
    // Compared with the same text given to the reader without ContainerLines between, so the extra
    // first line is judged in the same way on both sides.
    EXPECT_EQ(summaries(read.log), summaries(readLog(text)));
    EXPECT_EQ(read.log.problems, readLog(text).problems);
    // Past its first line, kept until its form was worked out, from where it
    // was given.
    EXPECT_EQ(read.copied, text.empty() ? 0 : 1);
  }
}

TEST(ContainerLines, TimesByArrivalEachLineByItsFirstPiece) {
  std::vector<LogTime> arrivals;
  // Arrivals are a second apart, so a report's time tells which piece it was taken from. A
  // thousand of them at 30 bytes a piece are more than these texts need, so the list is not gone
  // through twice.
  for (int64_t i = 0; i < 1000; ++i) {
    LogTime time;
    time.local = 1766052000 + i;
    time.nanoseconds = 250000000;
    time.fractionDigits = 3;
    time.zone = LogTime::Zone::utc;
    arrivals.push_back(time);
  }
  // In pieces of 30 bytes: the first opening line begins in the first,
  // the second in a later one; a container's own times are not taken.
  const std::string plain = plainLog();
  // The Docker log here has "later" for its times after the first record: read by its own times it
  // would give problems, so their absence shows that those times are not looked at.
  for (const std::string &text : {plain, criLog(), dockerLog(false)}) {
    SCOPED_TRACE(text.substr(0, 40));
    const Read read = readContainer(text, 30, 0, 64, arrivals);
    EXPECT_EQ(read.log.problems, "");
    EXPECT_EQ(summaries(read.log), summaries(readLog(plain)));
    // Finds the second "Checking", goes back to the line feed before it, and divides the start of
    // that line by the piece size. In the plain log the line starts at byte 179, and 179 / 30 is
    // 5: it is the last byte of piece 5, and the line has that piece's arrival though nearly all
    // of it comes with the next.
    const size_t second =
        (text.rfind('\n', text.find("Checking", text.find("Checking") + 1)) +
         1) /
        30;
    EXPECT_EQ(lineTimes(read.log),
              (std::vector<std::string>{isoTimeText(arrivals[0]),
                                        isoTimeText(arrivals[second])}));
  }
}

TEST(ContainerLines, TheLinesOwnTimeComesBeforeTheLabels) {
  LogReport report;
  // With a label alone the time is taken from it, offset and all. The line's own time, set further
  // down, is a different hour as written, so the last check can tell which of the two was used.
  report.label = "2026-12-18T11:00:00+01:00 app:";
  EXPECT_EQ(isoTimeText(foundTime(report).dated), "2026-12-18T11:00:00+01:00");
  LogTime own;
  ASSERT_TRUE(readRfc3339("2026-12-18T10:00:00.5Z", &own));
  report.lineTime = own;
  EXPECT_EQ(isoTimeText(foundTime(report).dated), "2026-12-18T10:00:00.5Z");
}

TEST(ContainerLines, ReadsTimesAsRfc3339WritesThem) {
  // The accepted ones have T between date and time, seconds, at most nine digits of fraction, and
  // a zone as Z or as an offset with its colon. The others each break one of these, have a month
  // 13, or carry something before or after the time.
  const struct {
    const char *text;
    bool read;
  } kTimes[] = {
      {"2026-12-18T10:00:00Z", true},
      {"2026-12-18T10:00:00.123456789Z", true},
      {"2026-12-18T10:00:00.1Z", true},
      {"2026-12-18T10:00:00+01:00", true},
      {"2026-12-18T10:00:00.25-05:30", true},
      {"2026-12-18T10:00:00", false},              // no zone
      {"2026-12-18T10:00:00.5", false},            // no zone
      {"2026-12-18 10:00:00Z", false},             // a space for T
      {"2026-12-18T10:00:00.1234567891Z", false},  // ten digits
      {"2026-12-18T10:00:00+0100", false},
      {"2026-12-18T10:00:00Zjunk", false},
      {"2026-12-18T10:00Z", false},
      {"2026-13-18T10:00:00Z", false},
      {"x2026-12-18T10:00:00Z", false},
  };
  for (const auto &time : kTimes) {
    SCOPED_TRACE(time.text);
    LogTime read;
    EXPECT_EQ(readRfc3339(time.text, &read), time.read);
    // On a refusal the time is left as it was, so it is written back only for those accepted.
    // These must come back letter for letter, with the same count of fraction digits and the same
    // offset.
    if (time.read) {
      EXPECT_EQ(isoTimeText(read), time.text);
    }
  }
}

TEST(JsonRecord, ReadsTheCommonRecordAtAGlanceAsTheFullParserDoes) {
  // "x" and "t" are asked for though many of the records lack them, so that absent fields are
  // compared too.
  const std::vector<std::string> names = {"log", "n", "t", "x"};
  // Well-formed records with escapes, spacing and a repeated name, then ones with something off: a
  // number with leading zeros, a raw tab in a string, bytes that are not UTF-8, an unknown escape,
  // text after the object, a trailing comma, a missing colon, and a record cut short. The test
  // does not say which are refused; it asks that both functions agree.
  for (const std::string line : {
           R"({"log":"a\"\\\/\b\f\n\r\t z","n":123,"t":true,"x":null})",
           R"( { "log" : "a" , "n" : 0 , "log" : "b" } )",
           R"({"n":1234567890123456789,"log":"\u00e9"})",
           R"({"n":007})",
           R"({"n":1.5,"t":-1,"x":[1],"log":{"a":1}})",
           "{\"log\":\"\xC3\xA9\"}",
           "{\"log\":\"a\tb\"}",
           "{\"log\":\"\xC3(\"}",
           "{\"log\":\"\x80\"}",
           "{\"log\":\"\xFE\"}",
           R"({"log":"a\x"})",
           R"({"log":"a"} x)",
           R"({"log":"a",})",
           R"({"log" "a"})",
           R"({"log":nul})",
           R"({})",
           R"({"log":"cut)",
           "",
       }) {
    SCOPED_TRACE(line);
    std::vector<JsonField> quick;
    std::vector<JsonField> full;
    std::string quickProblem;
    std::string fullProblem;
    const bool read =
        readJsonRecord(line.data(), line.size(), names, &quick, &quickProblem);
    EXPECT_EQ(readJsonRecordFully(line.data(), line.size(), names, &full,
                                  &fullProblem),
              read);
    // The wording of the problem must agree as well, since it ends up in the note a user reads.
    EXPECT_EQ(quickProblem, fullProblem);
    // The fields are compared only when the record was read; for a refused one nothing is asked of
    // them.
    for (size_t i = 0; read && i < names.size(); ++i) {
      EXPECT_EQ(quick[i].kind, full[i].kind) << names[i];
      EXPECT_EQ(quick[i].value, full[i].value) << names[i];
    }
  }
}

TEST(JsonRecord, TakesTheTopLevelFieldsAsked) {
  std::vector<JsonField> fields;
  std::string problem;
  // Names occur again inside nested objects, "a" in "b" and "h" in "i", and "a2" occurs twice at
  // the top, so the answer shows both which level and which occurrence is taken.
  const std::string record =
      R"({"a":"\u00e9\n\"","b":{"a":"inner"},"c":[104,105],"d":null,)"
      R"("e":12,"f":[1,[2]],"g":true,"c2":[300],"a2":"x","a2":"y",)"
      R"("h":[0,128,255],"i":{"c":33,"h":[34]}})";
  // The results come in the order of the names asked, not in the record's: "h" is asked last and
  // so is fields[10], after "none", which the record does not have.
  ASSERT_TRUE(readJsonRecord(
      record.data(), record.size(),
      {"a", "b", "c", "d", "e", "f", "g", "c2", "a2", "none", "h"}, &fields,
      &problem))
      << problem;
  EXPECT_EQ(fields[0].kind, JsonField::Kind::text);
  EXPECT_EQ(fields[0].value, "\xC3\xA9\n\"");
  EXPECT_EQ(fields[1].kind, JsonField::Kind::other);
  EXPECT_EQ(fields[2].kind, JsonField::Kind::bytes);
  // 104 and 105 are the bytes of "hi": an array of byte values gives the text they spell.
  EXPECT_EQ(fields[2].value, "hi");
  EXPECT_EQ(fields[3].kind, JsonField::Kind::null);
  EXPECT_EQ(fields[4].kind, JsonField::Kind::number);
  EXPECT_EQ(fields[4].value, "12");
  EXPECT_EQ(fields[5].kind, JsonField::Kind::other);
  // An array with an array in it is not a list of bytes, and neither is the one holding 300 below,
  // which is past 255.
  EXPECT_EQ(fields[6].kind, JsonField::Kind::other);
  EXPECT_EQ(fields[7].kind, JsonField::Kind::other);
  // Of two fields with one name the later one counts.
  EXPECT_EQ(fields[8].value, "y");
  EXPECT_EQ(fields[9].kind, JsonField::Kind::absent);
  // Bytes of any value; a nested object's fields of the same names are not
  // the top level's.
  EXPECT_EQ(fields[10].kind, JsonField::Kind::bytes);
  // The length is given because the first byte is zero: built from the literal alone, the string
  // would be empty.
  EXPECT_EQ(fields[10].value, std::string("\0\x80\xFF", 3));
}

}  // namespace
