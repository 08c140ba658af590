// not_whole_sink.cc: a report cut off, stopped short or damaged, by its
// place.
#include "reader/sinks/not_whole_sink.h"

#include <utility>

#include "reader/text/figure_text.h"
#include "reader/text/text_escape.h"

namespace {

// The reports not whole that the last line names; the rest are counted.
constexpr uint64_t kNamedNotWhole = 5;

}  // namespace

NotWholeSink::NotWholeSink(TextOut err)
    : err_(std::move(err)), named_(Named{}) {}

void NotWholeSink::report(const SunkReport &sunk) {
  Named &named = named_.weighing(sunk.weighing);
  const LogReport &report = sunk.report;
  if (report.status == ReportStatus::whole) return;
  const std::string place = linePlace(report.file, report.line);
  // A damaged report's lines were named as they came; a report cut off
  // or stopped short has no line to name but its own.
  if (report.status != ReportStatus::damaged) {
    std::string text = "tarquellon-read: " + reportPlace(report) + " ";
    appendForTerminal(
        &text, std::string(statusText(report.status)) + ": " + report.reason,
        std::string::npos);
    err_(text + "\n");
  }
  if (named.count++ < kNamedNotWhole) {
    if (!named.places.empty()) named.places += ", ";
    appendForTerminal(&named.places, place + " " + statusText(report.status),
                      std::string::npos);
  }
}

void NotWholeSink::finish(const ReadEnd &) {
  const uint64_t count = named_->count;
  if (count == 0) return;
  std::string text = "tarquellon-read: " + std::to_string(count) +
                     (count == 1 ? " report" : " reports") +
                     " not whole: " + named_->places;
  if (count > kNamedNotWhole) {
    text += ", and " + std::to_string(count - kNamedNotWhole) + " more";
  }
  err_(text + "\n");
}
