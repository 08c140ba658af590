// not_whole_sink.h: the reports not whole, each told as it comes, and the
// first of them named together at the end.
#ifndef TARQUELLON_READER_SINKS_NOT_WHOLE_SINK_H_
#define TARQUELLON_READER_SINKS_NOT_WHOLE_SINK_H_

#include <cstdint>
#include <string>

#include "reader/sinks/report_sink.h"

class NotWholeSink : public ReportSink {
 public:
  explicit NotWholeSink(TextOut err);

  void report(const SunkReport &report) override;
  void finish(const ReadEnd &end) override;

 private:
  struct Named {
    uint64_t count = 0;
    std::string places;  // the first kNamedNotWhole, ", " between
  };
  TextOut err_;
  AmendableState<Named> named_;
};

#endif  // TARQUELLON_READER_SINKS_NOT_WHOLE_SINK_H_
