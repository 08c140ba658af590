// host_options_test.cc: the stand-in host's command line.
#include "standin/host_options.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

std::string parse(std::vector<const char *> args, bool firstIsName,
                  HostOptions *options) {
  return parseHostOptions(static_cast<int>(args.size()), args.data(),
                          firstIsName, options);
}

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

TEST(HostOptions, TellsTheProgramNameFromAnOption) {
  HostOptions named;
  EXPECT_EQ(parse({"--fires=0"}, true, &named), "");
  EXPECT_EQ(named.fires, 1u) << "the program's name is not an option";
  HostOptions option;
  EXPECT_EQ(parse({"--fires=0"}, false, &option), "");
  EXPECT_EQ(option.fires, 0u);
  HostOptions plainName;
  EXPECT_EQ(parse({"tarquellon"}, true, &plainName), "");
}

TEST(HostOptions, NamesTheOptionOrValueAtFault) {
  struct Case {
    std::vector<const char *> args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"stray"}, "unexpected argument 'stray'"},
      {{"--fires"}, "--fires needs a value: --fires=..."},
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
       "--interval: '1.5' is not a whole number from 0 to 3600000"},
      {{"--input="}, "--input needs a file name"},
      {{"--trace=yes"}, "--trace takes no value"},
      {{"--fires=2", "--nope"}, "unknown option '--nope'"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args.back());
    HostOptions options;
    EXPECT_EQ(parse(c.args, false, &options), c.error);
  }
  HostOptions most;
  EXPECT_EQ(parse({"--fires=1000000", "--interval=3600000"}, false, &most), "");
}

}  // namespace
