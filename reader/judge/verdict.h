// verdict.h: what a gate concludes over its scope (the whole read, a run,
// a series) and why: the one form every output takes a gate's outcome in.
#ifndef TARQUELLON_READER_JUDGE_VERDICT_H_
#define TARQUELLON_READER_JUDGE_VERDICT_H_

#include <cstdint>
#include <string>
#include <vector>

// The values are the exit status each verdict asks for.
enum class Verdict { pass = 0, fail = 1, cannotTell = 2 };

enum class GateKind { below, trend, regression };

struct GateVerdict {
  GateKind gate = GateKind::below;
  Verdict verdict = Verdict::pass;
  // As standard error shows it: no "tarquellon-read: ", no line end; the
  // file's name, where it is in, already shown for a terminal.
  std::string reason;
  // The report it points at: its opening line (0: none) and its file ("-"
  // standard input; "": none).
  uint64_t line = 0;
  std::string file;
};

// "pass", "fail", "cannot tell".
const char *verdictName(Verdict verdict);
// The option: "fail-below", "fail-trend", "fail-regression".
const char *gateName(GateKind gate);

// The verdict the exit status takes from them, as it takes every status 2
// before 1: cannot tell before fail, fail before pass; pass where there
// are none.
Verdict worstOf(const std::vector<GateVerdict> &verdicts);
bool anyVerdict(const std::vector<GateVerdict> &verdicts, Verdict verdict);

#endif  // TARQUELLON_READER_JUDGE_VERDICT_H_
