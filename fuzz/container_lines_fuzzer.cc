// container_lines_fuzzer.cc: feeds arbitrary bytes, as a container's or the
// journal's log or a plain one, through the container layer to the log
// reader, in arbitrary pieces.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "reader/input/container_lines.h"
#include "reader/input/json_record.h"
#include "reader/log/log_reader.h"
#include "reader/log/threaded_lines.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

// Everything the reader said, with each report's own time.
struct Said : LogSink {
  std::string text;
  void report(const LogReport &report) override {
    text += std::to_string(report.number) + " " + std::to_string(report.line) +
            " [" + report.label + "] " + statusText(report.status) + " " +
            report.reason + " " +
            (report.lineTime ? isoTimeText(*report.lineTime) : "-") + " " +
            std::to_string(report.regions.size()) + "\n";
    check((report.status == ReportStatus::whole) == report.reason.empty());
  }
  void problem(const std::string &where, const std::string &what) override {
    text += where + ": " + what + "\n";
  }
};

// Read in pieces of piece bytes, line by line (threads 0) or in blocks of
// blockBytes on threads.
std::string readIn(const char *text, size_t size, size_t piece,
                   unsigned threads, size_t blockBytes) {
  Said said;
  LogReader reader(&said);
  reader.beginFile("log");
  ThreadedLines lines(&reader, threads == 0 ? 1 : threads, blockBytes);
  ContainerLines containers(
      [&](const char *data, size_t length) {
        if (threads == 0) {
          reader.feed(data, length);
        } else {
          lines.feed(data, length);
        }
      },
      [&reader] { reader.setFramed(true); });
  for (size_t at = 0; at < size; at += piece) {
    containers.feed(text + at, piece < size - at ? piece : size - at);
  }
  containers.finish();
  lines.finish();
  reader.endFile();
  return said.text;
}

// Each line's fields, read at a glance where it can be, are the full
// parser's.
void checkQuickScan(const char *text, size_t size) {
  static const std::vector<std::string> kNames = {
      "log", "stream", "time", "MESSAGE", "__REALTIME_TIMESTAMP"};
  std::vector<JsonField> quick;
  std::vector<JsonField> full;
  for (size_t at = 0; at <= size;) {
    const void *found = std::memchr(text + at, '\n', size - at);
    const size_t end =
        found == nullptr
            ? size
            : static_cast<size_t>(static_cast<const char *>(found) - text);
    std::string quickProblem;
    std::string fullProblem;
    const bool read =
        readJsonRecord(text + at, end - at, kNames, &quick, &quickProblem);
    check(readJsonRecordFully(text + at, end - at, kNames, &full,
                              &fullProblem) == read);
    check(quickProblem == fullProblem);
    for (size_t i = 0; read && i < kNames.size(); ++i) {
      check(quick[i].kind == full[i].kind && quick[i].value == full[i].value);
    }
    at = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const size_t piece = 1 + data[0] % 64;
  const size_t blockBytes = 1 + data[0] * 7 % 300;
  const char *text = reinterpret_cast<const char *>(data + 1);
  // However the log is cut into pieces, it reads the same as whole, and
  // so it does in blocks on threads.
  const std::string whole = readIn(text, size - 1, size, 0, 0);
  check(readIn(text, size - 1, piece, 0, 0) == whole);
  check(readIn(text, size - 1, piece, 2, blockBytes) == whole);
  checkQuickScan(text, size - 1);
  return 0;
}
