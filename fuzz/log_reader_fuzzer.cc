// log_reader_fuzzer.cc: feeds tarquellon-read's log reader arbitrary bytes
// in arbitrary pieces.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "reader/log_reader.h"
#include "reader/threaded_lines.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

// Everything the reader said, as one text to compare.
struct Said : LogSink {
  std::string text;
  void report(const LogReport &report) override {
    text += std::to_string(report.number) + " " + report.file + ":" +
            std::to_string(report.line) + " [" + report.label + "] " +
            statusText(report.status) + " " + report.reason + "\n";
    check((report.status == ReportStatus::whole) == report.reason.empty());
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

std::string readIn(const char *text, size_t size, size_t piece) {
  Said said;
  LogReader reader(&said);
  reader.beginFile("log");
  for (size_t at = 0; at < size; at += piece) {
    reader.feed(text + at, piece < size - at ? piece : size - at);
  }
  reader.endFile();
  return said.text;
}

// The same, told in blocks of blockBytes on two threads, each piece read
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
  const char *text = reinterpret_cast<const char *>(data + 1);
  // However the log is cut into pieces, it reads the same as whole, and
  // so it does in blocks on threads.
  const std::string whole = readIn(text, size - 1, size);
  check(readIn(text, size - 1, piece) == whole);
  check(readThreaded(text, size - 1, piece, blockBytes) == whole);
  return 0;
}
