// log_reader_fuzzer.cc: feeds tarquellon-read's log reader arbitrary bytes
// in arbitrary pieces, and checks its verdict against a plain reading.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "reader/figures/report_figures.h"
#include "reader/judge/series_judge.h"
#include "reader/log/log_reader.h"
#include "reader/log/reference_reading_test_util.h"
#include "reader/log/threaded_lines.h"

namespace {

// Aborts, saying which check failed, where one does.
void check(bool holds, const char *what = "a report's regions as read") {
  if (holds) return;
  std::fprintf(stderr, "check failed: %s\n", what);
  std::abort();
}

// Everything the reader said, as one text to compare.
struct Said : LogSink {
  std::string text;
  uint64_t threshold = 0;
  // What tarquellon-read's status would say: a report not whole, or with
  // less room than the threshold, or none.
  bool fails = true;
  bool anyReport = false;
  SeriesJudge *judge = nullptr;  // the trend's gate, where one is asked
  void report(const LogReport &report) override {
    if (!anyReport) fails = false;
    anyReport = true;
    if (judge != nullptr) judge->report(report, figuresOf(report, 0));
    if (report.status != ReportStatus::whole ||
        figuresOf(report, 0).mappable < threshold) {
      fails = true;
    }
    text += std::to_string(report.number) + " " + report.file + ":" +
            std::to_string(report.line) + " [" + report.label + "] " +
            statusText(report.status) + " " + report.reason + "\n";
    check((report.status == ReportStatus::whole) == report.reason.empty(),
          "a reason where not whole");
    for (size_t i = 0; i < report.regions.size(); ++i) {
      const Region &region = report.regions[i];
      // What passed the checks is the module's: larger than 16 MiB, rising.
      check(region.start < region.end && region.size() > 0x1000000);
      check(i == 0 || report.regions[i - 1].end <= region.start);
      text += std::to_string(region.start) + "-" + std::to_string(region.end) +
              "\n";
    }
  }
  void problem(const std::string &where, const std::string &what) override {
    text += where + ": " + what + "\n";
  }
};

std::string readIn(const char *text, size_t size, size_t piece,
                   uint64_t threshold = 0, bool *fails = nullptr,
                   SeriesJudge *judge = nullptr) {
  Said said;
  said.threshold = threshold;
  said.judge = judge;
  LogReader reader(&said);
  reader.beginFile("log");
  for (size_t at = 0; at < size; at += piece) {
    reader.feed(text + at, piece < size - at ? piece : size - at);
  }
  reader.endFile();
  if (fails != nullptr) *fails = said.fails;
  return said.text;
}

// The same, classified in blocks of blockBytes on two threads, each piece read
// where the block has room for it.
std::string readThreaded(const char *text, size_t size, size_t piece,
                         size_t blockBytes) {
  Said said;
  LogReader reader(&said);
  reader.beginFile("log");
  ThreadedLines lines(&reader, 2, blockBytes);
  for (size_t at = 0; at < size;) {
    size_t take = piece < size - at ? piece : size - at;
    size_t room = 0;
    char *space = lines.space(&room);
    if (room > 0) {
      take = take < room ? take : room;
      std::memcpy(space, text + at, take);
      lines.feed(space, take);
    } else {
      lines.feed(text + at, take);
    }
    at += take;
  }
  lines.finish();
  reader.endFile();
  return said.text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const size_t piece = 1 + data[0] % 64;
  const size_t blockBytes = 1 + data[0] * 7 % 300;
  // None, or 256, 512 or 768 MiB.
  const uint64_t threshold = static_cast<uint64_t>(data[0] >> 6) << 28;
  const char *text = reinterpret_cast<const char *>(data + 1);
  // Where the plain reading finds a report not whole, or below the
  // threshold, the reader never passes the log.
  bool fails = false;
  const std::string whole = readIn(text, size - 1, size, threshold, &fails);
  check(fails || readReference(std::string(text, size - 1), threshold) !=
                     ReferenceVerdict::fails,
        "the reader passes a log that the plain reading fails");
  // However the log is cut into pieces, it reads the same as whole, and
  // so it does in blocks on threads.
  // A trend gate of 0 to 7 MiB a report, over the whole read or each
  // writer: where the plain reading finds a series that loses faster by
  // its own interval, or cannot tell, the reader never passes.
  Gates gates;
  gates.failTrend =
      TrendRate{"rate", true, static_cast<double>(data[0] & 7) * 1048576};
  const bool byWriter = (data[0] & 8) != 0;
  SeriesJudge judge(gates, byWriter ? "pid=([0-9]+)" : "");
  bool trendFails = false;
  readIn(text, size - 1, size, 0, &trendFails, &judge);
  bool claims = false;
  const bool mayPass = referenceTrendMayPass(
      std::string(text, size - 1), gates.failTrend->bytes, byWriter, &claims);
  if (claims && !mayPass && !trendFails) {
    bool allPass = true;
    for (const GateVerdict &verdict : judge.finish()) {
      allPass = allPass && verdict.verdict == Verdict::pass;
    }
    check(!allPass, "the reader passes a trend the plain reading cannot");
  }
  check(readIn(text, size - 1, piece) == whole, "read in pieces");
  check(readThreaded(text, size - 1, piece, blockBytes) == whole,
        "read on threads");
  return 0;
}
