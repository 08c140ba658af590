// found_time.h: the time a report tells: its opening line's own, where the
// log carries one, else its label's.
#ifndef TARQUELLON_READER_LOG_FOUND_TIME_H_
#define TARQUELLON_READER_LOG_FOUND_TIME_H_

#include "reader/log/report.h"
#include "reader/time/label_time.h"

// The line's own time comes first: a container's, the journal's or the
// arrival's is the reader's or the runtime's clock, with its zone, where a
// label's time may lack its zone or its year.
inline LabelTime foundTime(const LogReport &report) {
  if (!report.lineTime) return findLabelTime(report.label);
  LabelTime found;
  found.kind = LabelTime::Kind::dated;
  found.dated = *report.lineTime;
  return found;
}

#endif  // TARQUELLON_READER_LOG_FOUND_TIME_H_
