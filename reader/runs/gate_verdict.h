// gate_verdict.h: a run's verdict on one gate, as the judge found it, for
// the outputs that write each gate's verdict apart (the metrics).
#ifndef TARQUELLON_READER_RUNS_GATE_VERDICT_H_
#define TARQUELLON_READER_RUNS_GATE_VERDICT_H_

#include "reader/judge/verdict.h"
#include "reader/runs/runs.h"

// "fail_below", "fail_trend": as a metric's label names the gate.
const char *gateLabel(GateKind gate);

// The judge's verdict on the run for the gate; cannot tell where the run
// holds no report to judge.
Verdict runVerdict(const RunFigures &run, GateKind gate);

#endif  // TARQUELLON_READER_RUNS_GATE_VERDICT_H_
