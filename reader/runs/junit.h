// junit.h: the runs as CI reads test results: JUnit XML, and GitHub's
// workflow commands for annotations.
#ifndef TARQUELLON_READER_RUNS_JUNIT_H_
#define TARQUELLON_READER_RUNS_JUNIT_H_

#include <string>
#include <string_view>
#include <vector>

#include "reader/judge/verdict.h"
#include "reader/runs/runs.h"

// One test suite, one test case a run (named by its file), a failure for
// each gate it failed with the gate's line as message, and an error for a
// run not read, not whole, or where a gate cannot tell. Where a baseline
// was compared with (regressions not null: a verdict a figure), one more
// test case, "against the baseline", with a failure for each figure that
// fails and an error for each that cannot tell.
std::string junitXml(const std::vector<RunFigures> &runs,
                     const std::vector<GateVerdict> *regressions = nullptr);

// Text for XML, in an attribute or between tags: valid UTF-8, the five
// markup characters as entities, and control characters that XML 1.0
// cannot hold as U+FFFD.
std::string xmlEscaped(std::string_view text);

// "::error file=F,line=N::MESSAGE\n" for each gate a run failed, with the
// escapes of GitHub's workflow commands: %, CR and LF everywhere, and : and
// , in the properties, so that no file name or label can end the command
// or start another; then "::error::LINE\n" for each figure that fails
// against the baseline.
std::string githubAnnotations(const std::vector<RunFigures> &runs,
                              const std::vector<GateVerdict> &regressions = {});

// The same for the gates over the whole read, where the files are not
// runs: each that fails, at its report's file and line where it has one.
std::string readAnnotations(const std::vector<GateVerdict> &verdicts);

#endif  // TARQUELLON_READER_RUNS_JUNIT_H_
