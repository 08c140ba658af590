// junit.cc: the XML, its escapes, and the workflow commands.
#include "reader/runs/junit.h"

#include <cstdint>

#include "reader/text/outside_text.h"
#include "reader/text/text_escape.h"

namespace {

// A workflow command's message: %, CR and LF as %25, %0D and %0A, as the
// workflow reads them back; any other control, or character that moves the
// text, as terminalText shows it, as the command is a line of a log.
std::string commandData(std::string_view text) {
  // Each stretch between the coded characters goes through terminalText alone, so the codes are
  // appended untouched and %, CR and LF never reach it. For "2%\n" the loop appends "2", "%25", an
  // empty stretch, "%0A", then an empty tail.
  std::string out;
  size_t plain = 0;  // text[plain, at) is not yet appended
  // The pass at text.size() has no character to look at: it is there to append the tail after the
  // last coded character.
  for (size_t at = 0; at <= text.size(); ++at) {
    const char *code = nullptr;
    if (at < text.size()) {
      if (text[at] == '%') code = "%25";
      if (text[at] == '\r') code = "%0D";
      if (text[at] == '\n') code = "%0A";
    }
    if (code == nullptr && at < text.size()) continue;
    out += terminalText(text.substr(plain, at - plain));
    if (code != nullptr) out += code;
    // Steps past the coded character itself, as its code has already replaced it.
    plain = at + 1;
  }
  return out;
}

// A property's value: the same, and : and , as %3A and %2C.
std::string commandProperty(std::string_view text) {
  std::string out;
  // Works on commandData's result, not on the raw text, so the % of a code added here is not
  // escaped again: "a,b:c%" comes out as "a%2Cb%3Ac%25".
  for (const char c : commandData(text)) {
    if (c == ':') {
      out += "%3A";
    } else if (c == ',') {
      out += "%2C";
    } else {
      out += c;
    }
  }
  return out;
}

// "-" stands for standard input and is shown as "stdin"; any other name is kept as it is, to be
// escaped by the caller for its own format.
std::string caseName(const std::string &file) {
  return file == "-" ? "stdin" : file;
}

std::string caseName(const RunFigures &run) { return caseName(run.file); }

// "::error file=F,line=N::MESSAGE\n", without file= where file is "" and
// line= where line is 0.
std::string annotation(const std::string &file, uint64_t line,
                       const std::string &message) {
  std::string valid;
  // The message is made valid UTF-8 before commandData cuts it up.
  appendValidUtf8(&valid, message);
  std::string out = "::error";
  if (!file.empty()) {
    out += " file=" + commandProperty(file);
    // The comma and colons written here are the command's own syntax, which is why commandProperty
    // encodes those in the file's name. A line is written only beside a file.
    if (line != 0) out += ",line=" + std::to_string(line);
  }
  return out + "::" + commandData(valid) + "\n";
}

}  // namespace

// The attribute's escapes serve between tags too: a line feed becomes &#10;, which a parser hands
// back as a line feed, where a bare one in an attribute would be read as a space.
std::string xmlEscaped(std::string_view text) { return xmlAttribute(text); }

// The cases are built first and the header last, as the counts in the opening tags are known only
// once each run and figure has been looked at.
std::string junitXml(const std::vector<RunFigures> &runs,
                     const std::vector<GateVerdict> *regressions) {
  uint64_t failures = 0;
  uint64_t errors = 0;
  std::string cases;
  for (const RunFigures &run : runs) {
    const std::string name = xmlEscaped(caseName(run));
    cases += "  <testcase classname=\"tarquellon-read\" name=\"" + name +
             "\" file=\"" + name + "\">\n";
    // A run adds at most one error here, and not read goes before not whole. Its gates are still
    // looked at below, so one case may hold this error and several gates' elements.
    if (!run.read || !run.allWhole()) {
      ++errors;
      const std::string what =
          !run.read
              ? "not read: " + caseName(run) +
                    " could not be read whole, or holds no report"
              : std::to_string(run.reports - run.whole) + " of " +
                    std::to_string(run.reports) + " reports are not whole";
      // With 5 reports of which 2 are whole, the message is "3 of 5 reports are not whole".
      cases += "    <error type=\"" +
               std::string(!run.read ? "not read" : "not whole") +
               "\" message=\"" + xmlEscaped(what) + "\"/>\n";
    }
    for (const GateVerdict &gate : run.gates) {
      // A passed gate leaves no element, so a case without any reads as passed.
      if (gate.verdict == Verdict::pass) continue;
      const bool unjudged = gate.verdict == Verdict::cannotTell;
      if (unjudged) {
        ++errors;
      } else {
        ++failures;
      }
      const char *type = unjudged ? "unjudged" : gateName(gate.gate);
      cases += std::string("    <") + (unjudged ? "error" : "failure") +
               " type=\"" + type + "\" message=\"" + xmlEscaped(gate.reason) +
               "\"/>\n";
    }
    cases += "  </testcase>\n";
  }
  // Null means that no baseline was compared with and writes no case; an empty vector still writes
  // one, which passes.
  if (regressions != nullptr) {
    cases +=
        "  <testcase classname=\"tarquellon-read\" name=\"against the "
        "baseline\">\n";
    for (const GateVerdict &gate : *regressions) {
      if (gate.verdict == Verdict::pass) continue;
      const bool unjudged = gate.verdict == Verdict::cannotTell;
      if (unjudged) {
        ++errors;
      } else {
        ++failures;
      }
      cases += std::string("    <") + (unjudged ? "error" : "failure") +
               " type=\"" + (unjudged ? "unjudged" : "fail-regression") +
               "\" message=\"" + xmlEscaped(gate.reason) + "\"/>\n";
    }
    cases += "  </testcase>\n";
  }
  // Tests count cases, while failures and errors count elements, so the two together can exceed
  // the tests.
  const size_t tests = runs.size() + (regressions != nullptr ? 1 : 0);
  const std::string counts = " tests=\"" + std::to_string(tests) +
                             "\" failures=\"" + std::to_string(failures) +
                             "\" errors=\"" + std::to_string(errors) + "\"";
  // There is one suite, so the outer element carries the same counts as the inner.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<testsuites name=\"tarquellon-read\"" +
         counts + ">\n <testsuite name=\"tarquellon-read\"" + counts +
         " skipped=\"0\">\n" + cases + " </testsuite>\n</testsuites>\n";
}

std::string githubAnnotations(const std::vector<RunFigures> &runs,
                              const std::vector<GateVerdict> &regressions) {
  std::string out;
  for (const RunFigures &run : runs) {
    for (const GateVerdict &gate : run.gates) {
      // Only a failed gate is annotated: one that cannot tell, or a run not read or not whole,
      // shows in the JUnit XML but not here.
      if (gate.verdict == Verdict::fail) {
        out += annotation(caseName(run), gate.line, gate.reason);
      }
    }
  }
  for (const GateVerdict &gate : regressions) {
    // A baseline's figure belongs to no single file, so the command is written without properties.
    if (gate.verdict == Verdict::fail) out += annotation("", 0, gate.reason);
  }
  return out;
}

std::string readAnnotations(const std::vector<GateVerdict> &verdicts) {
  std::string out;
  for (const GateVerdict &gate : verdicts) {
    if (gate.verdict != Verdict::fail) continue;
    // Without a file the line is passed as 0 too, which gives a bare "::error::" command.
    out += annotation(gate.file.empty() ? "" : caseName(gate.file),
                      gate.file.empty() ? 0 : gate.line, gate.reason);
  }
  return out;
}
