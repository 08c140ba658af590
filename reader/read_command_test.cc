// read_command_test.cc: tarquellon-read's command line.
#include "reader/read_command.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

TEST(ReadCommand, ReadsOptionsAndFiles) {
  const ReadCommand command =
      parseReadCommand({"--format=json", "--fits=16M", "--fail-below=1.5G",
                        "--svg=map.svg", "a.log", "-", "--", "--odd-name"},
                       "120");
  ASSERT_EQ(command.action, ReadAction::read) << command.error;
  EXPECT_EQ(command.options.format, OutputFormat::json);
  EXPECT_EQ(command.options.fits, 16u << 20);
  EXPECT_EQ(command.options.failBelow, uint64_t{3} << 29);
  EXPECT_EQ(command.options.svgPath, "map.svg");
  EXPECT_EQ(command.files,
            (std::vector<std::string>{"a.log", "-", "--odd-name"}));
  EXPECT_TRUE(command.options.showFiles);
  EXPECT_EQ(command.options.columns, 120u);
}

TEST(ReadCommand, NoFileIsStandardInput) {
  const ReadCommand command = parseReadCommand({}, nullptr);
  EXPECT_EQ(command.files, std::vector<std::string>{"-"});
  EXPECT_FALSE(command.options.showFiles);
  EXPECT_EQ(command.options.columns, 80u);
  for (const char *columns : {"", "abc", "5", "99999"}) {
    EXPECT_EQ(parseReadCommand({}, columns).options.columns, 80u) << columns;
  }
}

TEST(ReadCommand, AsksForHelpAndTheVersion) {
  EXPECT_EQ(parseReadCommand({"-h"}, nullptr).action, ReadAction::help);
  EXPECT_EQ(parseReadCommand({"--help"}, nullptr).action, ReadAction::help);
  EXPECT_EQ(parseReadCommand({"--version"}, nullptr).action,
            ReadAction::version);
}

TEST(ReadCommand, RejectsWhatItCannotUse) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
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
      {{"--format=csv", "--changes"},
       "--changes and --chart go with the table only"},
      {{"--format=json", "--chart"},
       "--changes and --chart go with the table only"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const ReadCommand command = parseReadCommand(c.arguments, nullptr);
    EXPECT_EQ(command.action, ReadAction::usageError);
    EXPECT_EQ(command.error, c.error);
  }
}

}  // namespace
