// junit_test.cc: the runs' JUnit XML and GitHub annotations, with names
// that would break either.
#include "reader/runs/junit.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

TEST(Junit, EscapesMarkupAndControls) {
  EXPECT_EQ(xmlEscaped("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&apos;");
  // The line feed survives as a character reference; \x01 cannot be written in XML 1.0 even as
  // one, so it becomes U+FFFD, whose UTF-8 bytes are EF BF BD.
  EXPECT_EQ(xmlEscaped("x\ny\x01"), "x&#10;y\xEF\xBF\xBD");
  // 0xFF occurs nowhere in valid UTF-8.
  EXPECT_EQ(xmlEscaped("\xFF"), "\xEF\xBF\xBD");
  // Every control below a space but the three kept is not allowed in XML.
  for (const char c : {'\x00', '\x08', '\x0B', '\x1F'}) {
    SCOPED_TRACE(static_cast<int>(c));
    // The string is built by length so that the NUL case holds its byte instead of ending there,
    // and the space after it shows that the text goes on past the replaced control.
    EXPECT_EQ(xmlEscaped(std::string(1, c) + " "), "\xEF\xBF\xBD ");
  }
}

// A case's name and its error, for standard input and a run mostly cut.
TEST(Junit, CaseNamesAndErrorCounts) {
  struct Case {
    const char *file;
    uint64_t reports, whole;
    const char *expected;
  };
  const Case cases[] = {
      {"-", 2, 2, "name=\"stdin\" file=\"stdin\""},
      {"cut.log", 5, 2, "message=\"3 of 5 reports are not whole\""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    // The run's read flag is left at its default, which must be true for the second case to reach
    // the "not whole" message.
    RunFigures run;
    run.file = c.file;
    run.reports = c.reports;
    run.whole = c.whole;
    const std::string xml = junitXml({run});
    EXPECT_NE(xml.find(c.expected), std::string::npos) << xml;
  }
}

// Four runs that between them reach each branch for a run: all passed, gates failed and unjudged,
// not read, and not whole. The counts expected below depend on this exact set.
std::vector<RunFigures> fixtureRuns() {
  RunFigures passed;
  passed.file = "ok.log";
  passed.reports = passed.whole = 3;
  RunFigures failed;
  // The name holds each character a property must encode, and after its line feed a text that
  // would be a command of its own if the line feed were written raw.
  failed.file = "a,b:c%\n::warning file=x::y.log";
  failed.reports = failed.whole = 2;
  // One below failure and one trend failure, then a trend that cannot tell: two failures and one
  // error from a single run.
  failed.gates = {{GateKind::below, Verdict::fail,
                   "report 2 (x:7) has <1 MiB, below 2%\r\n", 7, ""},
                  {GateKind::trend, Verdict::fail, "lost faster", 9, ""},
                  {GateKind::trend, Verdict::cannotTell, "too few", 9, ""}};
  passed.gates = {{GateKind::below, Verdict::pass, "no report below", 0, ""}};
  RunFigures missing;
  missing.file = "missing.log";
  missing.read = false;
  RunFigures cut;
  cut.file = "cut.log";
  cut.reports = 2;
  cut.whole = 1;
  return {passed, failed, missing, cut};
}

TEST(Junit, ACaseARunAFailureAGate) {
  const std::string xml = junitXml(fixtureRuns());
  // The failures are the two failed gates of one run; the errors are its unjudged trend, the
  // missing file and the cut run.
  EXPECT_NE(xml.find("<testsuite name=\"tarquellon-read\" tests=\"4\" "
                     "failures=\"2\" errors=\"3\""),
            std::string::npos)
      << xml;
  // The passed gate of ok.log leaves nothing between the tags.
  EXPECT_NE(xml.find("<testcase classname=\"tarquellon-read\" name=\"ok.log\" "
                     "file=\"ok.log\">\n  </testcase>"),
            std::string::npos)
      << xml;
  // The reason's CR and LF come out as &#13;&#10;, and its < as an entity.
  EXPECT_NE(xml.find("<failure type=\"fail-below\" message=\"report 2 (x:7) "
                     "has &lt;1 MiB, below 2%&#13;&#10;\"/>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<failure type=\"fail-trend\" message=\"lost faster\"/>"),
            std::string::npos);
  EXPECT_NE(xml.find("<error type=\"unjudged\" message=\"too few\"/>"),
            std::string::npos);
  EXPECT_NE(xml.find("<error type=\"not read\""), std::string::npos);
  // No regressions were passed, so the baseline's case must be absent.
  EXPECT_EQ(xml.find("against the baseline"), std::string::npos);
  const std::vector<GateVerdict> regressions = {
      {GateKind::regression, Verdict::pass, "the lowest room is not worse", 0,
       ""},
      {GateKind::regression, Verdict::cannotTell, "too few runs", 0, ""},
      {GateKind::regression, Verdict::fail, "the trend is worse", 0, ""}};
  const std::string compared = junitXml(fixtureRuns(), &regressions);
  // The baseline adds one case, one failure and one error to the 4, 2 and 3 above; its passed
  // figure adds nothing but is still part of the case.
  EXPECT_NE(compared.find("tests=\"5\" failures=\"3\" errors=\"4\""),
            std::string::npos);
  EXPECT_NE(
      compared.find("<error type=\"unjudged\" message=\"too few runs\"/>"),
      std::string::npos);
  EXPECT_EQ(compared.find("not worse"), std::string::npos);
  // The error directly before the failure shows that the elements keep the order of the verdicts.
  EXPECT_NE(compared.find("message=\"too few runs\"/>\n    <failure "
                          "type=\"fail-regression\" message=\"the trend is "
                          "worse\"/>"),
            std::string::npos)
      << compared;
  EXPECT_NE(xml.find("<error type=\"not whole\" message=\"1 of 2 reports are "
                     "not whole\"/>"),
            std::string::npos);
}

TEST(Junit, AnnotationsCannotStartACommand) {
  // The whole text is compared, so this also shows that the passed, unjudged, missing and cut ones
  // write nothing. In the message : and , stay as they are, while %, CR and LF are encoded.
  EXPECT_EQ(githubAnnotations(fixtureRuns()),
            "::error file=a%2Cb%3Ac%25%0A%3A%3Awarning file=x%3A%3Ay.log,"
            "line=7::report 2 (x:7) has <1 MiB, below 2%25%0D%0A\n"
            "::error file=a%2Cb%3Ac%25%0A%3A%3Awarning file=x%3A%3Ay.log,"
            "line=9::lost faster\n");
  // The "::x" stays readable in the message but follows %0A and not a real line feed, so it does
  // not begin a line.
  EXPECT_EQ(
      githubAnnotations(
          {},
          {{GateKind::regression, Verdict::fail, "worse by 10%\n::x", 0, ""},
           {GateKind::regression, Verdict::cannotTell, "too few", 0, ""}}),
      "::error::worse by 10%25%0A::x\n");
}

}  // namespace
