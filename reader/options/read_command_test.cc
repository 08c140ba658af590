// read_command_test.cc: tarquellon-read's command line.
#include "reader/options/read_command.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "reader/options/read_usage.h"

namespace {

// Hands over the vector's size and data as argc and argv, so there is no program name in front and
// no null pointer at the end: the parser has to stop at argc. columns defaults to null, as if
// $COLUMNS were unset, so the tests do not depend on the terminal they run in.
ReadCommand parse(const std::vector<const char *> &arguments,
                  const char *columns = nullptr) {
  return parseReadCommand(static_cast<int>(arguments.size()), arguments.data(),
                          columns);
}

TEST(ReadCommand, ReadsOptionsAndFiles) {
  // Options, files, "-" and "--" go through one call, so that none is seen to disturb another. The
  // "--" itself is not a file, but it makes the "--odd-name" after it one.
  const ReadCommand command =
      parse({"--format=json", "--fits=16M", "--fail-below=1.5G",
             "--forecast=64M", "--fail-trend=10M/h", "--svg=map.svg",
             "--summary=trend.csv", "--html=run.html", "--time=arrival",
             "--writer=pid=([0-9]+)", "a.log", "-", "--", "--odd-name"},
            "120");
  // An assertion here ends the test with the parser's own message, rather than letting each field
  // below fail in turn.
  ASSERT_EQ(command.action, ReadAction::read) << command.error;
  EXPECT_EQ(command.options.format, OutputFormat::json);
  EXPECT_EQ(command.options.fits, 16u << 20);
  // 1.5 GiB is 2^30 + 2^29, or 3 * 2^29 = 1610612736 bytes; written so, the expected value needs
  // no floating point.
  EXPECT_EQ(command.options.failBelow, uint64_t{3} << 29);
  EXPECT_EQ(command.options.forecast, 64u << 20);
  // failTrend is an optional that is dereferenced next, so the test must stop here if it is empty.
  ASSERT_TRUE(command.options.failTrend);
  EXPECT_EQ(command.options.failTrend->text, "10M/h");
  EXPECT_EQ(command.options.svgPath, "map.svg");
  EXPECT_EQ(command.options.summaryPath, "trend.csv");
  EXPECT_EQ(command.options.htmlPath, "run.html");
  EXPECT_TRUE(command.timeByArrival);
  EXPECT_EQ(command.options.writer, "pid=([0-9]+)");
  // Where --time is given twice the later one holds: log after arrival sets the flag back to
  // false.
  EXPECT_FALSE(parse({"--time=arrival", "--time=log"}).timeByArrival);
  // The files keep the order of the command line, with "-" in its place among them.
  EXPECT_EQ(command.files,
            (std::vector<std::string>{"a.log", "-", "--odd-name"}));
  EXPECT_TRUE(command.options.showFiles);
  EXPECT_EQ(command.options.files, command.files);
  EXPECT_EQ(command.options.columns, 120u);
}

TEST(ReadCommand, ReadsRunsAndTheirBaseline) {
  // --baseline is given once with "=" and once with its value apart. Both must end up in
  // baselines, in order, as a repeat adds a file and does not replace the first; c.log stays an
  // ordinary file.
  const ReadCommand command =
      parse({"--baseline=r1.log", "--baseline", "r2.log", "--runs",
             "--fail-regression=2.5%", "--junit=runs.xml", "c.log"});
  ASSERT_EQ(command.action, ReadAction::read) << command.error;
  EXPECT_TRUE(command.options.runs);
  EXPECT_EQ(command.options.baselines,
            (std::vector<std::string>{"r1.log", "r2.log"}));
  ASSERT_TRUE(command.options.failRegression);
  // 2.5 has an exact binary form, so the double can be compared for equality. The percent sign is
  // accepted and is no part of the value.
  EXPECT_EQ(*command.options.failRegression, 2.5);
  EXPECT_EQ(command.options.junitPath, "runs.xml");
  EXPECT_EQ(command.files, (std::vector<std::string>{"c.log"}));
  // A baseline alone is enough for byRun(), although runs stays false.
  EXPECT_TRUE(parse({"--baseline=r.log"}).options.byRun());
  EXPECT_FALSE(parse({"a.log"}).options.byRun());
  // JSON holds the runs and the comparison in one document; CSV cannot.
  for (const char *format : {"--format=json", "--format=table"}) {
    SCOPED_TRACE(format);
    // The same pair of options with --format=csv is refused, as RejectsWhatItCannotUse checks.
    EXPECT_EQ(parse({"--runs", "--baseline=b.log", format}).action,
              ReadAction::read);
  }
  // A percent of twelve characters, the most.
  const ReadCommand longest =
      parse({"--baseline=b.log", "--fail-regression=12345678.125%"});
  ASSERT_EQ(longest.action, ReadAction::read) << longest.error;
  // The twelve characters are eight digits, the point and three decimals, the percent sign not
  // counted; .125 is an eighth, so equality is exact. The thirteen digits of 1234567890123 are
  // refused in RejectsWhatItCannotUse.
  EXPECT_EQ(*longest.options.failRegression, 12345678.125);
}

TEST(ReadCommand, TakesValuesApartAndNamesCutShort) {
  // Each name is cut to a beginning that fits one option: "--form" leaves out --forecast, "--fi"
  // the --fail options, "--fail-b" the other two gates, and "--th" --time. A new option that
  // shares one of these beginnings would make it ambiguous and fail this test.
  const ReadCommand command =
      parse({"--form", "csv", "--fi", "1K", "--fail-b", "2K", "--sv", "m.svg",
             "--th", "3", "a.log", "--", "-h"});
  ASSERT_EQ(command.action, ReadAction::read) << command.error;
  EXPECT_EQ(command.options.format, OutputFormat::csv);
  EXPECT_EQ(command.options.fits, 1024u);
  EXPECT_EQ(command.options.failBelow, 2048u);
  EXPECT_EQ(command.options.svgPath, "m.svg");
  EXPECT_EQ(command.threads, 3u);
  // After "--" even "-h" is a file, so the action stays read and does not become help.
  EXPECT_EQ(command.files, (std::vector<std::string>{"a.log", "-h"}));
  // With one file there is nothing to tell apart, so options.files, which the table numbers, stays
  // empty.
  EXPECT_TRUE(parse({"one.log"}).options.files.empty());
  // The first "-" is taken as the value of --svg although it begins with a dash; the second is the
  // FILE, standard input.
  EXPECT_EQ(parse({"--svg", "-", "-"}).options.svgPath, "-");
  // One letter less, "--cha", fits both options and is refused as ambiguous. The two flags may be
  // given together.
  const ReadCommand table = parse({"--chan", "--char"});
  EXPECT_TRUE(table.options.changes);
  EXPECT_TRUE(table.options.chart);
}

TEST(ReadCommand, NoFileIsStandardInput) {
  // An empty command line yields the same files as an explicit "-"; noFileNamed is what tells the
  // two apart, as the next checks show.
  const ReadCommand command = parse({}, nullptr);
  EXPECT_EQ(command.files, std::vector<std::string>{"-"});
  EXPECT_TRUE(command.noFileNamed);
  EXPECT_FALSE(parse({"-"}, nullptr).noFileNamed);
  EXPECT_FALSE(command.options.showFiles);
  EXPECT_EQ(command.options.columns, 80u);
  // A width out of range falls back to 80 and is not moved to the nearest limit: 19 and 10001 lie
  // one step outside the range, and "99999" does not become 10000.
  for (const char *columns : {"", "abc", "5", "19", "10001", "99999", "-30"}) {
    EXPECT_EQ(parse({}, columns).options.columns, 80u) << columns;
  }
  // Both ends of the range, 20 and 10000, are themselves accepted.
  EXPECT_EQ(parse({}, "20").options.columns, 20u);
  EXPECT_EQ(parse({}, "10000").options.columns, 10000u);
}

// The words a newcomer meets, each said before it is used.
TEST(ReadCommand, SaysWhatEachWordMeansBeforeItIsUsed) {
  const std::string help = readUsage();
  struct Word {
    const char *word;
    const char *meaning;  // the sentence that tells it
  };
  // A meaning is matched letter for letter against the help, line breaks included, so rewrapping
  // the help's text can mean changing the "\n" in a row here. Each meaning contains its word,
  // which the search below relies on.
  const std::vector<Word> words = {
      {"whole", "A report is whole when it has its closing line"},
      {"stops short", "or stops short (the module\nended its walk"},
      {"nearer limit", "A nearer limit is one the host's alert names"},
      {"room left to map", "The room left to map is the largest free block"},
  };
  for (const Word &w : words) {
    SCOPED_TRACE(w.word);
    const size_t defined = help.find(w.meaning);
    // Without this stop, defined would be npos and the comparison below would say nothing useful.
    ASSERT_NE(defined, std::string::npos) << help;
    // Its first use is within the sentence that tells it, as words may
    // break across lines.
    std::string flat = help;
    // One character is put in place of one, so a position in flat is the same position in help and
    // can be compared with defined.
    for (char &c : flat) c = c == '\n' ? ' ' : c;
    // The first use may lie inside the defining sentence but not before its start.
    EXPECT_GE(flat.find(w.word), defined) << help;
  }
  EXPECT_NE(help.find("Sizes are MiB below 10000 MiB, GiB below 1 TiB, TiB "
                      "above."),
            std::string::npos);
}

TEST(ReadCommand, SaysOnceThatATerminalIsRead) {
  // The keys are put into the sentence just as they are passed, and the notice ends its own line.
  EXPECT_EQ(terminalInputNotice("Ctrl-D at a line's start"),
            "tarquellon-read: reading reports from standard input, a "
            "terminal, as no FILE was named (Ctrl-D at a line's start ends "
            "it; --help tells more)\n");
}

TEST(ReadCommand, AsksForHelpAndTheVersion) {
  EXPECT_EQ(parse({"-h"}, nullptr).action, ReadAction::help);
  EXPECT_EQ(parse({"--help"}, nullptr).action, ReadAction::help);
  EXPECT_EQ(parse({"--version"}, nullptr).action, ReadAction::version);
}

TEST(ReadCommand, RejectsWhatItCannotUse) {
  // The units are spelled out here and not taken from kSizeUnits, so a change to that wording
  // shows up as a failure.
  const std::string kUnits =
      "the unit must be B, K, KiB, M, MiB, G, GiB, T or TiB (powers of "
      "1024)";
  const std::string kPictureAlone =
      "--svg=- puts the picture where the table would be: not with "
      "--changes, --chart, --fits or another --format";
  // One message serves for any pair of these options that names the same path, so the cases below
  // vary the pair and the order.
  const std::string kOwnFile =
      "--svg, --html, --summary, --junit and --metrics each need a file of "
      "their own";
  const std::string kWriterByRun =
      "--writer and --runs or --baseline do not go together: a run is its "
      "file, judged whole, not by writer";
  // The error is compared whole, so a case also fixes which check answers first when several
  // could.
  struct Case {
    std::vector<const char *> arguments;
    std::string error;
  };
  // Some cases carry an extra option to get past another check: --junit=a comes with --runs, as
  // without runs it is refused for that reason, and --fail-regression=ten comes with a baseline.
  // --fits=0B is refused although parseSize() accepts "0B", since a fits of 0 stands for no
  // column. For 10MB/h the message quotes just the size, '10MB'.
  const std::vector<Case> cases = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--format=xml"}, "unknown format 'xml' (table, csv or json)"},
      {{"--fits=0B"}, "--fits: '0B': the size must be a byte or more"},
      {{"--fail-below=200"},
       "--fail-below: '200': give a unit (200M); 200B for bytes"},
      {{"--fits=lots"},
       "--fits: 'lots': a size is a number and a unit, such as 512M or 1.5G"},
      {{"--fail-below=1GB"}, "--fail-below: '1GB': " + kUnits},
      {{"--fail-below=1g"}, "--fail-below: '1g': " + kUnits},
      {{"--fail-below=1 G"}, "--fail-below: '1 G': " + kUnits},
      {{"--fail-below=0.5B"}, "--fail-below: '0.5B': less than a byte"},
      {{"--fail-below="},
       "--fail-below: '': a size is a number and a unit, such as 512M or "
       "1.5G"},
      {{"--svg="}, "--svg needs a file"},
      {{"--forecast=0M"}, "--forecast: '0M': the size must be a byte or more"},
      {{"--forecast=1TB"}, "--forecast: '1TB': " + kUnits},
      {{"--summary="}, "--summary needs a file"},
      {{"--html="}, "--html needs a file"},
      {{"--html=-"},
       "--html=-: the page goes to a file (./- for one of that name)"},
      {{"--html=a", "--svg=a"}, kOwnFile},
      {{"--summary=a", "--html=a"}, kOwnFile},
      {{"--summary=a", "--svg=a"}, kOwnFile},
      {{"--fail-trend=10M"},
       "--fail-trend: '10M': a rate is a size, '/' and s, min, h, d or "
       "report, such as 10M/h or 1M/report"},
      {{"--fail-trend=10MB/h"}, "--fail-trend: '10MB': " + kUnits},
      {{"--threads=0"},
       "--threads: '0' is not a whole number from 1 to " +
           std::to_string(kMostThreads)},
      {{"--fail=1M"},
       "ambiguous option '--fail' (--fail-below, --fail-trend or "
       "--fail-regression)"},
      {{"--fits"}, "--fits needs a value"},
      {{"--chart=yes"}, "--chart takes no value"},
      {{"--f=csv"},
       "ambiguous option '--f' (--format, --fits, --fail-below, "
       "--fail-trend, --forecast or --fail-regression)"},
      {{"--fo=csv"}, "ambiguous option '--fo' (--format or --forecast)"},
      {{"--cha"}, "ambiguous option '--cha' (--changes or --chart)"},
      {{"--time=now"}, "--time: 'now' is neither arrival nor log"},
      {{"--t=log"}, "ambiguous option '--t' (--threads or --time)"},
      {{"--svg=-", "--format=csv"}, kPictureAlone},
      {{"--svg", "-", "--changes"}, kPictureAlone},
      {{"--chart", "--svg=-"}, kPictureAlone},
      {{"--svg=-", "--fits=1M"}, kPictureAlone},
      {{"--format=csv", "--changes"},
       "--changes and --chart go with the table only"},
      {{"--junit=a", "--svg=a", "--runs"}, kOwnFile},
      {{"--metrics=a", "--svg=a"}, kOwnFile},
      {{"--junit=a", "--metrics=a", "--runs"}, kOwnFile},
      {{"--summary=a.prom", "--metrics=a.prom"}, kOwnFile},
      {{"--metrics="}, "--metrics needs a file"},
      {{"--metrics=-"},
       "--metrics=-: the text for Prometheus goes to a file (./- for one of "
       "that name)"},
      {{"--junit=r.xml"},
       "--junit writes a test case for each run: give --runs or --baseline"},
      {{"--junit=-", "--runs"},
       "--junit=-: the report goes to a file (./- for one of that name)"},
      {{"--fail-regression=10"},
       "--fail-regression needs a --baseline to compare with"},
      {{"--fail-regression=ten", "--baseline=b.log"},
       "--fail-regression: 'ten' is not a percent (10, 2.5 or 10%)"},
      {{"--fail-regression=1.", "--baseline=b.log"},
       "--fail-regression: '1.' is not a percent (10, 2.5 or 10%)"},
      {{"--fail-regression=1234567890123", "--baseline=b.log"},
       "--fail-regression: '1234567890123' is not a percent (10, 2.5 or "
       "10%)"},
      {{"--fail-regression=12345678901234567890", "--baseline=b.log"},
       "--fail-regression: '12345678901234567890' is not a percent (10, 2.5 "
       "or 10%)"},
      {{"--runs", "--changes"},
       "--runs and --baseline print runs in place of the rows: not with "
       "--changes, --chart or --svg=-"},
      {{"--runs", "--svg=-"},
       "--runs and --baseline print runs in place of the rows: not with "
       "--changes, --chart or --svg=-"},
      {{"--baseline=b.log", "--chart"},
       "--runs and --baseline print runs in place of the rows: not with "
       "--changes, --chart or --svg=-"},
      {{"--runs", "--baseline=b.log", "--format=csv"},
       "--format=csv: the runs and the comparison with the baseline each "
       "need a CSV of their own (--runs, or --baseline)"},
      {{"--writer=pid=([0-9]+)", "--runs"}, kWriterByRun},
      {{"--baseline=b.log", "--writer=pid=([0-9]+)"}, kWriterByRun},
      {{"--format=json", "--chart"},
       "--changes and --chart go with the table only"},
  };
  for (const Case &c : cases) {
    // The trace shows the first argument, so a case needs at least one: front() on an empty vector
    // is undefined.
    SCOPED_TRACE(c.arguments.front());
    const ReadCommand command = parse(c.arguments);
    // These checks do not stop the loop, so one run reports all the cases that differ.
    EXPECT_EQ(command.action, ReadAction::usageError);
    EXPECT_EQ(command.error, c.error);
  }
}

}  // namespace
