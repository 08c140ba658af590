// gate_verdict.cc: a run's verdict on one gate, from the judge's verdicts.
#include "reader/runs/gate_verdict.h"

const char *gateLabel(GateKind gate) {
  switch (gate) {
    case GateKind::below:
      return "fail_below";
    case GateKind::trend:
      return "fail_trend";
    case GateKind::regression:
      break;
  }
  return "fail_regression";
}

Verdict runVerdict(const RunFigures &run, GateKind gate) {
  for (const GateVerdict &found : run.gates) {
    if (found.gate == gate) return found.verdict;
  }
  return Verdict::cannotTell;
}
