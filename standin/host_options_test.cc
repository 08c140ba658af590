// host_options_test.cc: the stand-in host's command line.
#include "standin/host_options.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// "" where the arguments are taken, else the line that says why not.
std::string parse(std::vector<const char *> args, bool firstIsName,
                  HostOptions *options) {
  HostOptionsError error;
  const bool taken = parseHostOptions(
      static_cast<int>(args.size()), args.data(), firstIsName, options, &error);
  // Ties the two results together on each call: success must leave the text empty and failure must
  // fill it. A test that compares only the returned text therefore checks the answer too.
  EXPECT_EQ(taken, error.text[0] == '\0') << error.text;
  return error.text;
}

// Each value given differs from its default, so an option that was parsed but not stored would
// show. The space in the file name shows that a value is not split.
TEST(HostOptions, ReadsEachOption) {
  HostOptions options;
  ASSERT_EQ(parse({"--fires=19", "--interval=909", "--input=a b.bin",
                   "--alloc-error", "--module-name=other", "--trace"},
                  false, &options),
            "");
  EXPECT_EQ(options.fires, 19u);
  EXPECT_EQ(options.intervalMs, 909u);
  EXPECT_TRUE(options.hasInput);
  EXPECT_STREQ(options.inputPath, "a b.bin");
  EXPECT_TRUE(options.allocError);
  EXPECT_STREQ(options.moduleName, "other");
  EXPECT_TRUE(options.trace);
  EXPECT_FALSE(options.help);
}

// --int and --inp are the shortest forms that tell interval from input. The closing -- has nothing
// after it and is no error.
TEST(HostOptions, TakesValuesApartAndNamesCutShort) {
  HostOptions options;
  ASSERT_EQ(parse({"--fires", "19", "--int", "909", "--inp", "a b.bin", "--al",
                   "--mod", "other", "--tr", "--"},
                  false, &options),
            "");
  EXPECT_EQ(options.fires, 19u);
  EXPECT_EQ(options.intervalMs, 909u);
  EXPECT_STREQ(options.inputPath, "a b.bin");
  EXPECT_TRUE(options.allocError);
  EXPECT_STREQ(options.moduleName, "other");
  EXPECT_TRUE(options.trace);
  HostOptions asked;
  // With two dashes these are long names cut to one letter, not the short option -h.
  EXPECT_EQ(parse({"--h", "--v"}, false, &asked), "");
  EXPECT_TRUE(asked.help);
  EXPECT_TRUE(asked.version);
}

// The same argument is read both ways: skipped as the name, it leaves fires at 1; parsed as an
// option, it sets 0.
TEST(HostOptions, TellsTheProgramNameFromAnOption) {
  HostOptions named;
  EXPECT_EQ(parse({"--fires=0"}, true, &named), "");
  EXPECT_EQ(named.fires, 1u) << "the program's name is not an option";
  HostOptions option;
  EXPECT_EQ(parse({"--fires=0"}, false, &option), "");
  EXPECT_EQ(option.fires, 0u);
  // A bare word is refused as an operand elsewhere, but passes in the name's place.
  HostOptions plainName;
  EXPECT_EQ(parse({"tarquellon"}, true, &plainName), "");
}

// No arguments at all, the program's name among them or not; and a message
// left from an earlier line is cleared where this one is taken.
TEST(HostOptions, TakesNoArgumentsAndClearsAnEarlierMessage) {
  for (const bool firstIsName : {true, false}) {
    SCOPED_TRACE(firstIsName);
    HostOptions options;
    HostOptionsError error;
    EXPECT_TRUE(parseHostOptions(0, nullptr, firstIsName, &options, &error))
        << error.text;
    EXPECT_EQ(options.fires, 1u);
  }
  HostOptions options;
  HostOptionsError error;
  const char *bad[] = {"--bogus"};
  EXPECT_FALSE(parseHostOptions(1, bad, false, &options, &error));
  ASSERT_NE(error.text[0], '\0');
  const char *good[] = {"--fires=2"};
  EXPECT_TRUE(parseHostOptions(1, good, false, &options, &error));
  EXPECT_STREQ(error.text, "");
}

TEST(HostOptions, NamesTheOptionOrValueAtFault) {
  // 1023 bytes and the NUL just fill kLongestModuleName; one more n is too many.
  const std::string longestName = "--module-name=" + std::string(1023, 'n');
  const std::string nameTooLong = longestName + "n";
  // An argument is quoted whole up to 4096 bytes, a path of PATH_MAX.
  const std::string quotedWhole(4096, 'q');
  // At 4097 bytes this is one over the limit, so the message shows the 4096 q's and then three
  // dots in place of the r.
  const std::string quotedCut = quotedWhole + "r";
  const std::string countCut = "--fires=" + quotedCut;
  // args holds bare pointers, so the strings built above must live as long as cases does.
  struct Case {
    std::vector<const char *> args;
    std::string error;
  };
  // --fires followed by --trace shows that a required value is taken from the next argument even
  // when it looks like an option. The long run of nines exceeds 64 bits and must be refused, not
  // wrapped round.
  const std::vector<Case> cases = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"stray"}, "unexpected argument 'stray'"},
      {{"--fires"}, "--fires needs a value"},
      {{"--fires", "--trace"},
       "--fires: '--trace' is not a whole number from 0 to 1000000"},
      {{"--in=x"}, "ambiguous option '--in' (--interval or --input)"},
      {{"--tr=1"}, "--trace takes no value"},
      {{"--", "stray"}, "unexpected argument 'stray'"},
      {{"--", "--fires=2"}, "unexpected argument '--fires=2'"},
      {{"-"}, "unexpected argument '-'"},
      {{"--fires="}, "--fires: '' is not a whole number from 0 to 1000000"},
      {{"--fires=abc"},
       "--fires: 'abc' is not a whole number from 0 to 1000000"},
      {{"--fires=-1"}, "--fires: '-1' is not a whole number from 0 to 1000000"},
      {{"--fires=1000001"},
       "--fires: '1000001' is not a whole number from 0 to 1000000"},
      {{"--fires=99999999999999999999999"},
       "--fires: '99999999999999999999999' is not a whole number from 0 to "
       "1000000"},
      {{"--interval=1.5"},
       "--interval: '1.5' is not milliseconds, as a whole number from 0 to "
       "3600000"},
      {{"--interval=1s"},
       "--interval: '1s' is not milliseconds, as a whole number from 0 to "
       "3600000"},
      {{"--input="}, "--input needs a file name"},
      {{"--trace=yes"}, "--trace takes no value"},
      {{"--fires=2", "--nope"}, "unknown option '--nope'"},
      {{nameTooLong.c_str()}, "--module-name: at most 1023 bytes"},
      {{quotedWhole.c_str()}, "unexpected argument '" + quotedWhole + "'"},
      {{quotedCut.c_str()}, "unexpected argument '" + quotedWhole + "...'"},
      {{countCut.c_str()},
       "--fires: '" + quotedWhole +
           "...' is not a whole number from 0 to 1000000"},
  };
  for (const Case &c : cases) {
    // Cut to 40 characters because some arguments run past 4096.
    SCOPED_TRACE(std::string(c.args.back()).substr(0, 40));
    HostOptions options;
    EXPECT_EQ(parse(c.args, false, &options), c.error);
  }
  // The upper limits themselves are allowed.
  HostOptions most;
  EXPECT_EQ(
      parse({"--fires=1000000", "--interval=3600000", longestName.c_str()},
            false, &most),
      "");
  EXPECT_EQ(std::string(most.moduleName), std::string(1023, 'n'));
}

}  // namespace
