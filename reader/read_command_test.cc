// read_command_test.cc: tarquellon-read's command line.
#include "reader/read_command.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// Each test hands its arguments to parseReadCommand through this helper and checks the ReadCommand
// that comes back: its action, then its options and files or its error. The arguments leave out
// the program's name, as main does, and come with a count but no null at the end. columns takes
// the place of the COLUMNS variable, null meaning that it is not set.
ReadCommand parse(const std::vector<const char *> &arguments,
                  const char *columns = nullptr) {
  return parseReadCommand(static_cast<int>(arguments.size()), arguments.data(),
                          columns);
}

TEST(ReadCommand, ReadsOptionsAndFiles) {
  // The first "--" ends the options and is dropped, so "--odd-name" after it is a file. A lone "-"
  // is a file even before it.
  const ReadCommand command = parse(
      {"--format=json", "--fits=16M", "--fail-below=1.5G", "--forecast=64M",
       "--fail-trend=10M/h", "--svg=map.svg", "--summary=trend.csv",
       "--html=run.html", "--time=arrival", "a.log", "-", "--", "--odd-name"},
      "120");
  // Stops here on a refused command and prints its error, since the checks below would only repeat
  // the failure.
  ASSERT_EQ(command.action, ReadAction::read) << command.error;
  EXPECT_EQ(command.options.format, OutputFormat::json);
  EXPECT_EQ(command.options.fits, 16u << 20);
  // 1.5G is 3 * 2^29 = 1610612736 bytes.
  EXPECT_EQ(command.options.failBelow, uint64_t{3} << 29);
  EXPECT_EQ(command.options.forecast, 64u << 20);
  // Must hold before the next line reaches through failTrend.
  ASSERT_TRUE(command.options.failTrend);
  EXPECT_EQ(command.options.failTrend->text, "10M/h");
  EXPECT_EQ(command.options.svgPath, "map.svg");
  EXPECT_EQ(command.options.summaryPath, "trend.csv");
  EXPECT_EQ(command.options.htmlPath, "run.html");
  EXPECT_TRUE(command.timeByArrival);
  // Of two --time options the later one counts.
  EXPECT_FALSE(parse({"--time=arrival", "--time=log"}).timeByArrival);
  EXPECT_EQ(command.files,
            (std::vector<std::string>{"a.log", "-", "--odd-name"}));
  EXPECT_TRUE(command.options.showFiles);
  EXPECT_EQ(command.options.columns, 120u);
}

TEST(ReadCommand, TakesValuesApartAndNamesCutShort) {
  // A value may be the next argument instead of following "=", and a name may be cut as long as
  // one option alone begins with it: "--th" is --threads, while "--t" could also be --time.
  const ReadCommand command =
      parse({"--form", "csv", "--fi", "1K", "--fail-b", "2K", "--sv", "m.svg",
             "--th", "3", "a.log", "--", "-h"});
  ASSERT_EQ(command.action, ReadAction::read) << command.error;
  EXPECT_EQ(command.options.format, OutputFormat::csv);
  EXPECT_EQ(command.options.fits, 1024u);
  EXPECT_EQ(command.options.failBelow, 2048u);
  EXPECT_EQ(command.options.svgPath, "m.svg");
  EXPECT_EQ(command.threads, 3u);
  // After "--" even "-h" is a file, not a call for help.
  EXPECT_EQ(command.files, (std::vector<std::string>{"a.log", "-h"}));
  // The first "-" is taken as the value of --svg, the second as the input file.
  EXPECT_EQ(parse({"--svg", "-", "-"}).options.svgPath, "-");
  // These are the shortest forms that tell the two apart; "--cha" is refused as ambiguous.
  const ReadCommand table = parse({"--chan", "--char"});
  EXPECT_TRUE(table.options.changes);
  EXPECT_TRUE(table.options.chart);
}

TEST(ReadCommand, NoFileIsStandardInput) {
  const ReadCommand command = parse({}, nullptr);
  EXPECT_EQ(command.files, std::vector<std::string>{"-"});
  // Files are shown when several are named, as in the first test, but not for standard input
  // alone.
  EXPECT_FALSE(command.options.showFiles);
  EXPECT_EQ(command.options.columns, 80u);
  // A width that is not a number from 20 to 10000 falls back to 80 without an error; 19 and 10001
  // lie just outside.
  for (const char *columns : {"", "abc", "5", "19", "10001", "99999", "-30"}) {
    EXPECT_EQ(parse({}, columns).options.columns, 80u) << columns;
  }
  // Both ends of the range are themselves accepted.
  EXPECT_EQ(parse({}, "20").options.columns, 20u);
  EXPECT_EQ(parse({}, "10000").options.columns, 10000u);
}

TEST(ReadCommand, AsksForHelpAndTheVersion) {
  EXPECT_EQ(parse({"-h"}, nullptr).action, ReadAction::help);
  EXPECT_EQ(parse({"--help"}, nullptr).action, ReadAction::help);
  EXPECT_EQ(parse({"--version"}, nullptr).action, ReadAction::version);
}

TEST(ReadCommand, RejectsWhatItCannotUse) {
  const std::string kPictureAlone =
      "--svg=- puts the picture where the table would be: not with "
      "--changes, --chart, --fits or another --format";
  struct Case {
    std::vector<const char *> arguments;
    std::string error;
  };
  // Messages are compared whole, so the order in which an ambiguous name lists its options counts
  // too. A missing value and an empty one differ: "--fits" needs a value, while "--fail-below="
  // has '' judged as a size. Options that clash are refused in either order, as "--chart" before
  // "--svg=-" shows.
  const std::vector<Case> cases = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--format=xml"}, "unknown format 'xml' (table, csv or json)"},
      {{"--fits=0"}, "--fits: '0' is not a size of a byte or more"},
      {{"--fits=lots"}, "--fits: 'lots' is not a size of a byte or more"},
      {{"--fail-below=1T"},
       "--fail-below: '1T' is not a size of a byte or more"},
      {{"--fail-below="}, "--fail-below: '' is not a size of a byte or more"},
      {{"--svg="}, "--svg needs a file"},
      {{"--forecast=0"}, "--forecast: '0' is not a size of a byte or more"},
      {{"--forecast=1T"}, "--forecast: '1T' is not a size of a byte or more"},
      {{"--summary="}, "--summary needs a file"},
      {{"--html="}, "--html needs a file"},
      {{"--html=-"},
       "--html=-: the page goes to a file (./- for one of that name)"},
      {{"--html=a", "--svg=a"},
       "--svg, --html and --summary each need a file of their own"},
      {{"--summary=a", "--html=a"},
       "--svg, --html and --summary each need a file of their own"},
      {{"--summary=a", "--svg=a"},
       "--svg, --html and --summary each need a file of their own"},
      {{"--fail-trend=10M"},
       "--fail-trend: '10M' is not a rate such as 10M/h or 1M/report"},
      {{"--fail=1M"},
       "ambiguous option '--fail' (--fail-below or --fail-trend)"},
      {{"--fits"}, "--fits needs a value"},
      {{"--chart=yes"}, "--chart takes no value"},
      {{"--f=csv"},
       "ambiguous option '--f' (--format, --fits, --fail-below, "
       "--fail-trend or --forecast)"},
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
      {{"--format=json", "--chart"},
       "--changes and --chart go with the table only"},
  };
  for (const Case &c : cases) {
    // Needs at least one argument in each case. Only the first is shown, so the two cases that
    // begin with "--svg=-" have the same trace.
    SCOPED_TRACE(c.arguments.front());
    const ReadCommand command = parse(c.arguments);
    EXPECT_EQ(command.action, ReadAction::usageError);
    EXPECT_EQ(command.error, c.error);
  }
}

}  // namespace
