// presenter_test.cc: the table, CSV, JSON Lines, changes, fits and the
// threshold, from reports read off a log.
#include "reader/presenter.h"

#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlohmann/json.hpp"
#include "reader/reader_test_util.h"

namespace {

const std::string kLog =
    "10:00 Checking for free address space...\n"
    "10:00   256.000Mb available from 0x10000000 to 0x20000000\n"
    "10:00   1024.000Mb available from 0x40000000 to 0x80000000\n"
    "10:00 End of address space check\n"
    "10:01 \"quoted\", label Checking for free address space...\n"
    "10:01   256.000Mb available from 0x10000000 to 0x20000000\n"
    "10:01   512.000Mb available from 0x40000000 to 0x60000000\n"
    "10:01 End of address space check\n"
    "Checking for free address space...\n"
    "  99.000Mb available from 0x10000000 to 0x11000000\n";

struct Printed {
  std::string out;
  std::string err;
  bool notWhole;
  bool crossed;
};

Printed present(const ReadOptions &options, const std::string &log = kLog) {
  Printed printed{};
  Presenter presenter(
      options, [&](const std::string &text) { printed.out += text; },
      [&](const std::string &text) { printed.err += text; });
  LogReader reader(&presenter);
  reader.beginFile("log.txt");
  reader.feed(log.data(), log.size());
  reader.endFile();
  presenter.finish();
  printed.notWhole = presenter.anyNotWhole();
  printed.crossed = presenter.crossedThreshold();
  return printed;
}

std::vector<std::string> lines(const std::string &text) {
  std::vector<std::string> all;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) all.push_back(line);
  return all;
}

TEST(Presenter, PrintsARowForEachReportAndTheLowestAndTrend) {
  const Printed printed = present(ReadOptions{});
  const std::vector<std::string> table = lines(printed.out);
  ASSERT_EQ(table.size(), 6u) << printed.out;
  EXPECT_EQ(table[1],
            "     1  1                 2           1280.000           1024.000"
            "  0x40000000          0.200  whole        10:00");
  EXPECT_EQ(
      table[2],
      "     2  5                 2            768.000            512.000"
      "  0x40000000          0.333  whole        10:01 \"quoted\", label");
  EXPECT_EQ(table[3],
            "     3  9                 0              0.000              0.000"
            "  -                       -  damaged");
  EXPECT_EQ(table[4], "Lowest largest block: 0.000 MiB, report 3 (log.txt:9)");
  EXPECT_EQ(
      table[5],
      "Largest block, first to last: 1024.000 MiB (report 1) to 0.000 MiB "
      "(report 3), 1024.000 MiB less");
  EXPECT_EQ(printed.err,
            "log.txt:10: size 99.000 MiB does not match 0x10000000..0x11000000 "
            "(16.000 MiB)\n");
  EXPECT_TRUE(printed.notWhole);
}

TEST(Presenter, WritesCsvWithAHeaderAndQuotes) {
  ReadOptions options;
  options.format = OutputFormat::csv;
  options.fits = 0x10000000;  // 256 MiB
  const std::vector<std::string> csv = lines(present(options).out);
  ASSERT_EQ(csv.size(), 4u);
  EXPECT_EQ(
      csv[0],
      "report,file,line,label,regions,total_mib,largest_mib,largest_start,"
      "fragmentation,fits,status,reason");
  EXPECT_EQ(csv[1],
            "1,log.txt,1,10:00,2,1280.000,1024.000,0x40000000,0.200,5,whole,");
  EXPECT_EQ(csv[2],
            "2,log.txt,5,\"10:01 \"\"quoted\"\", label\",2,768.000,512.000,"
            "0x40000000,0.333,3,whole,");
  EXPECT_EQ(csv[3],
            "3,log.txt,9,,0,0.000,0.000,,,0,damaged,size 99.000 MiB does not "
            "match 0x10000000..0x11000000 (16.000 MiB)");
}

TEST(Presenter, WritesOneJsonObjectPerReport) {
  ReadOptions options;
  options.format = OutputFormat::json;
  const std::vector<std::string> json =
      lines(present(options, kLog + "\xff label Checking for free address "
                                    "space...\n")
                .out);
  ASSERT_EQ(json.size(), 4u);
  const auto first = nlohmann::json::parse(json[0]);
  EXPECT_EQ(first["report"], 1);
  EXPECT_EQ(first["file"], "log.txt");
  EXPECT_EQ(first["line"], 1);
  EXPECT_EQ(first["label"], "10:00");
  EXPECT_EQ(first["status"], "whole");
  EXPECT_TRUE(first["reason"].is_null());
  EXPECT_EQ(first["regions"],
            nlohmann::json::parse(R"([{"start":268435456,"end":536870912},
                                      {"start":1073741824,"end":2147483648}])"));
  EXPECT_EQ(first["total"], 1342177280u);
  EXPECT_EQ(first["largest"], 1073741824u);
  EXPECT_EQ(first["largest_start"], 1073741824u);
  const auto damaged = nlohmann::json::parse(json[2]);
  EXPECT_EQ(damaged["status"], "damaged");
  EXPECT_TRUE(damaged["largest_start"].is_null());
  EXPECT_EQ(damaged["regions"].size(), 0u);
  // A label that is not UTF-8 is still JSON.
  const auto cut = nlohmann::json::parse(json[3]);
  EXPECT_EQ(cut["label"], "\xEF\xBF\xBD label");
  EXPECT_EQ(cut["status"], "cut off");
}

TEST(Presenter, ShowsWhatChangedUnderTheRow) {
  ReadOptions options;
  options.changes = true;
  const std::vector<std::string> table = lines(present(options).out);
  ASSERT_GE(table.size(), 8u);
  EXPECT_EQ(table[3],
            "        shrunk at the end by 512.000 MiB: 0x40000000..0x80000000 "
            "(1024.000 MiB) -> 0x40000000..0x60000000 (512.000 MiB)");
  EXPECT_EQ(table[4],
            "        largest block: 1024.000 -> 512.000 MiB, 512.000 MiB lost");
}

TEST(Presenter, TellsTheFirstReportBelowTheThreshold) {
  const uint64_t kMiB = 0x100000;
  struct Case {
    uint64_t below;
    std::string told;  // "": not crossed
  };
  // The largest blocks are 1024 MiB (report 1) and 512 MiB (report 2):
  // exactly a block's size is not below it.
  const std::vector<Case> cases = {
      {512 * kMiB, ""},
      {512 * kMiB + 1,
       "report 2 (log.txt:5) has a largest free region of "
       "512.000 MiB, below 512.000 MiB"},
      {1024 * kMiB + 1,
       "report 1 (log.txt:1) has a largest free region of "
       "1024.000 MiB, below 1024.000 MiB"},
      {0, ""},
  };
  const std::string log =
      kLog.substr(0, kLog.find("Checking for free address space...\n  99"));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.below);
    ReadOptions options;
    options.failBelow = c.below;
    const Printed printed = present(options, log);
    EXPECT_EQ(printed.crossed, !c.told.empty());
    EXPECT_FALSE(printed.notWhole);
    EXPECT_EQ(printed.err,
              c.told.empty() ? "" : "tarquellon-read: " + c.told + "\n");
  }
}

TEST(Presenter, ChartsInPlaceOfTheRows) {
  ReadOptions options;
  options.chart = true;
  const std::string out = present(options).out;
  EXPECT_EQ(out.find("report  line"), std::string::npos);
  EXPECT_NE(out.find("Largest free block, MiB"), std::string::npos);
  EXPECT_NE(out.find("Lowest largest block:"), std::string::npos);
}

TEST(Presenter, SaysSoWhenThereIsNoReport) {
  EXPECT_EQ(lines(present(ReadOptions{}, "just other lines\n").out).back(),
            "No reports.");
}

}  // namespace
