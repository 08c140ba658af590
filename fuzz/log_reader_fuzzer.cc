// log_reader_fuzzer.cc: feeds tarquellon-read's log reader arbitrary bytes
// in arbitrary pieces.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "reader/log_reader.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const size_t piece = 1 + data[0] % 64;
  const char *text = reinterpret_cast<const char *>(data + 1);
  // However the log is cut into pieces, it reads the same as whole.
  check(readIn(text, size - 1, piece) == readIn(text, size - 1, size));
  return 0;
}
