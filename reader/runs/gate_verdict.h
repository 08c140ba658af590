// gate_verdict.h: each gate's verdict on a run, the one place that tells
// pass, fail or cannot tell from what the run's gates found.
#ifndef TARQUELLON_READER_RUNS_GATE_VERDICT_H_
#define TARQUELLON_READER_RUNS_GATE_VERDICT_H_

#include "reader/runs/runs.h"

// The values are what the metrics write.
enum class GateVerdict { pass = 0, fail = 1, cannotTell = 2 };

// The gates a run may be judged by.
enum class Gate { failBelow, failTrend };

// "fail_below", "fail_trend": as a metric's label names the gate.
const char *gateName(Gate gate);

// The gate's verdict on a run: fail where it found the run failed it;
// cannot tell where it could not judge the run (a trend too short or
// without the times its rate asks for), or the run holds no report to
// judge; else pass.
GateVerdict gateVerdict(const RunFigures &run, Gate gate);

#endif  // TARQUELLON_READER_RUNS_GATE_VERDICT_H_
