// gate_verdict.cc: a gate's verdict from the lines its checks left on the
// run.
#include "reader/runs/gate_verdict.h"

const char *gateName(Gate gate) {
  return gate == Gate::failBelow ? "fail_below" : "fail_trend";
}

GateVerdict gateVerdict(const RunFigures &run, Gate gate) {
  if (run.reports == 0) return GateVerdict::cannotTell;
  const RunGate::Kind failed =
      gate == Gate::failBelow ? RunGate::Kind::below : RunGate::Kind::trend;
  bool unjudged = false;
  for (const RunGate &found : run.gates) {
    if (found.kind == failed) return GateVerdict::fail;
    // Only the trend's gate leaves a line where it cannot judge.
    if (found.kind == RunGate::Kind::unjudged && gate == Gate::failTrend) {
      unjudged = true;
    }
  }
  return unjudged ? GateVerdict::cannotTell : GateVerdict::pass;
}
