// verdict.cc: the verdicts' names, and the worst of several.
#include "reader/judge/verdict.h"

// Turns verdicts and gates into fixed strings, and reduces a list of gate verdicts to one by
// searching it once for each grave verdict, the gravest first.
const char *verdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::pass:
      return "pass";
    case Verdict::fail:
      return "fail";
    case Verdict::cannotTell:
      return "cannot tell";
  }
  // Reached only by a value outside the enumerators, as each case above returns.
  return "";
}

const char *gateName(GateKind gate) {
  switch (gate) {
    case GateKind::below:
      return "fail-below";
    case GateKind::trend:
      return "fail-trend";
    case GateKind::regression:
      return "fail-regression";
  }
  return "";
}

bool anyVerdict(const std::vector<GateVerdict> &verdicts, Verdict verdict) {
  for (const GateVerdict &v : verdicts) {
    if (v.verdict == verdict) return true;
  }
  return false;
}

Verdict worstOf(const std::vector<GateVerdict> &verdicts) {
  // A list of fail, cannotTell gives cannotTell, whatever the order.
  if (anyVerdict(verdicts, Verdict::cannotTell)) return Verdict::cannotTell;
  if (anyVerdict(verdicts, Verdict::fail)) return Verdict::fail;
  return Verdict::pass;
}
