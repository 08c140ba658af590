// output_file_test.cc: which files output may replace, and a file written
// whole or not at all, on the system's own files.
#include "reader/output/output_file.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

const std::string kHeader = "reports,trend_window,trend_reports,trend\n";

TEST(OutputFile, ReplacesOnlyOutputOfItsKind) {
  struct Case {
    std::string name;
    OutputKind kind;
    std::string start;
    bool replaced;
  };
  const std::string log =
      "10:00 Checking for free address space...\n"
      "10:00   256.000Mb available from 0x10000000 to 0x20000000\n";
  const std::vector<Case> cases = {
      {"an empty file", OutputKind::picture, "", true},
      {"a picture", OutputKind::picture,
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=", true},
      {"a picture of another", OutputKind::picture, "\xEF\xBB\xBF\n<svg>",
       true},
      {"a log, for a picture", OutputKind::picture, log, false},
      {"XML that is no picture", OutputKind::picture, "<?xml?><a/>", false},
      {"a log that mentions <svg", OutputKind::picture, "x <svg", false},
      {"our page", OutputKind::page,
       "<!DOCTYPE html>\n<!-- explore.html: the page tarquellon-read --html",
       true},
      {"another's page", OutputKind::page, "<!DOCTYPE html>\n<html>", false},
      {"a picture, for a page", OutputKind::page, "<svg>tarquellon-read",
       false},
      {"a log, for a page", OutputKind::page, log, false},
      {"our summary", OutputKind::summary, kHeader + "20,all,20,1\n", true},
      {"an older summary, fewer names", OutputKind::summary,
       "reports,trend_window\r\n1,all\r\n", true},
      {"a later summary, more names", OutputKind::summary,
       "reports,trend_window,trend_reports,trend,more\n", true},
      {"another CSV", OutputKind::summary, "report,file,line\n", false},
      {"a longer first name", OutputKind::summary, "reports,trend_windows,x\n",
       false},
      {"a log, for a summary", OutputKind::summary, log, false},
      {"our JUnit report", OutputKind::junit,
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=", true},
      {"another tool's, one suite", OutputKind::junit,
       "\n<testsuite name=\"x\">", true},
      {"a picture, for a JUnit report", OutputKind::junit,
       "<?xml version=\"1.0\"?>\n<svg>", false},
      {"a declaration left open", OutputKind::junit, "<?xml <testsuite", false},
      {"a log, for a JUnit report", OutputKind::junit, log, false},
      {"our metrics", OutputKind::metrics,
       "# HELP tarquellon_room_left_to_map_bytes Room\n", true},
      {"another exporter's metrics", OutputKind::metrics,
       "# HELP node_load1 1m load average.\n", false},
      {"metrics after a blank line", OutputKind::metrics,
       "\n# HELP tarquellon_reports_total Reports read.\n", false},
      {"a log, for metrics", OutputKind::metrics, log, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(holdsOutputOf(c.kind, c.start, kHeader), c.replaced);
  }
  EXPECT_STREQ(outputKindName(OutputKind::picture), "picture");
  EXPECT_STREQ(outputKindName(OutputKind::page), "page");
  EXPECT_STREQ(outputKindName(OutputKind::summary), "summary");
  EXPECT_STREQ(outputKindName(OutputKind::junit), "JUnit report");
  EXPECT_STREQ(outputKindName(OutputKind::metrics), "metrics file");
}

std::string contents(const std::string &path) {
  std::string text;
  FILE *file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return "(none)";
  char buffer[256];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    text.append(buffer, got);
  }
  std::fclose(file);
  return text;
}

void put(const std::string &path, const std::string &text) {
  FILE *file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

// A new folder of the test's own: test processes that run at once, of
// this build and others, each have theirs.
std::filesystem::path newFolder() {
  const std::filesystem::path folder =
      std::filesystem::path(testing::TempDir()) /
      ("tarquellon_output_file_" +
       std::to_string(
           std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(folder);
  return folder;
}

// The names in a folder.
std::vector<std::string> namesIn(const std::filesystem::path &folder) {
  std::vector<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(OutputFile, WritesAFileWholeOverTheOldOne) {
  const std::filesystem::path folder = newFolder();
  const std::string path = (folder / "map.svg").string();
  std::string error;
  EXPECT_EQ(pathKindOf(path), PathKind::none);
  ASSERT_TRUE(writeFileWhole(path, "<svg>first</svg>\n", &error)) << error;
  EXPECT_EQ(contents(path), "<svg>first</svg>\n");
  EXPECT_EQ(pathKindOf(path), PathKind::regular);
  // An existing file is replaced: on Windows, a move over it.
  ASSERT_TRUE(writeFileWhole(path, "<svg>second</svg>\n", &error)) << error;
  EXPECT_EQ(contents(path), "<svg>second</svg>\n");
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"map.svg"});
  EXPECT_EQ(pathKindOf(folder.string()), PathKind::other);
  std::filesystem::remove_all(folder);
}

TEST(OutputFile, LeavesWhatWasThereAndNoTemporaryWhereItCannotWrite) {
  // A folder where the file would go: the temporary is written beside it,
  // and the rename over the folder fails.
  const std::filesystem::path folder = newFolder();
  std::filesystem::create_directories(folder / "map.svg");
  put((folder / "map.svg" / "inside").string(), "kept");
  std::string error;
  EXPECT_EQ(pathKindOf((folder / "map.svg").string()), PathKind::other);
  EXPECT_FALSE(writeFileWhole((folder / "map.svg").string(), "<svg/>", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"map.svg"});
  EXPECT_EQ(contents((folder / "map.svg" / "inside").string()), "kept");
  // A folder that is not there: nothing is made.
  error.clear();
  EXPECT_FALSE(
      writeFileWhole((folder / "no" / "map.svg").string(), "<svg/>", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"map.svg"});
  std::filesystem::remove_all(folder);
}

TEST(OutputFile, MakesItsTemporaryAtOpenAndLeavesNoneUnlessCommitted) {
  const std::filesystem::path folder = newFolder();
  const std::string path = (folder / "page.html").string();
  std::string error;
  {
    // Open, the temporary is there; never committed, it is gone.
    OutputFile file;
    ASSERT_TRUE(file.open(path, &error)) << error;
    EXPECT_EQ(namesIn(folder).size(), 1u);
    EXPECT_NE(namesIn(folder), std::vector<std::string>{"page.html"});
  }
  EXPECT_TRUE(namesIn(folder).empty());
  // A run ended at once removes what is open, and only that.
  OutputFile committed;
  OutputFile open;
  ASSERT_TRUE(committed.open(path, &error)) << error;
  ASSERT_TRUE(committed.commit("<!DOCTYPE html>", &error)) << error;
  ASSERT_TRUE(open.open((folder / "map.svg").string(), &error)) << error;
  EXPECT_EQ(namesIn(folder).size(), 2u);
  // On Windows a file deleted while open goes once it is closed: as the
  // process ends, or here.
  removeOutputTemporaries();
  open.discard();
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"page.html"});
  EXPECT_EQ(contents(path), "<!DOCTYPE html>");
  // A folder that is not there fails at open, not after the reading.
  OutputFile nowhere;
  EXPECT_FALSE(nowhere.open((folder / "no" / "x.svg").string(), &error));
  EXPECT_FALSE(nowhere.isOpen());
  std::filesystem::remove_all(folder);
}

// A file written again and again as the run goes on (the metrics): each
// text whole in its place, no temporary left between, and a write that
// failed followed by one that does not.
TEST(OutputFile, RewritesTheFileItOpened) {
  const std::filesystem::path folder = newFolder();
  const std::string path = (folder / "live.prom").string();
  std::string error;
  OutputFile never;
  EXPECT_FALSE(never.rewrite("# HELP tarquellon_x\n", &error));
  OutputFile file;
  ASSERT_TRUE(file.open(path, &error)) << error;
  for (const std::string text : {"# HELP tarquellon_a\n", "# HELP b\n"}) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(file.rewrite(text, &error)) << error;
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(contents(path), text);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"live.prom"});
  }
  // Its place taken by a folder, the rename fails; once the folder is
  // gone, the next text is written.
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  EXPECT_FALSE(file.rewrite("# HELP c\n", &error));
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"live.prom"});
  std::filesystem::remove(path);
  ASSERT_TRUE(file.rewrite("# HELP d\n", &error)) << error;
  EXPECT_EQ(contents(path), "# HELP d\n");
  std::filesystem::remove_all(folder);
}

// A temporary left by an earlier run of this process's id is left alone,
// and the next name tried; the file written takes the old one's
// permissions, where the system keeps any.
TEST(OutputFile, WritesPastAStaleTemporaryAndKeepsThePermissions) {
  const std::filesystem::path folder = newFolder();
  const std::string path = (folder / "trend.csv").string();
  const std::string stale = path + ".tmp-" + std::to_string(getpid()) + "-0";
  put(stale, "stale");
  put(path, "reports\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write);
  const std::filesystem::perms before =
      std::filesystem::status(path).permissions();
  std::string error;
  ASSERT_TRUE(writeFileWhole(path, "reports,trend\n", &error)) << error;
  EXPECT_EQ(contents(path), "reports,trend\n");
  EXPECT_EQ(contents(stale), "stale");
  EXPECT_EQ(std::filesystem::status(path).permissions(), before);
  EXPECT_EQ(namesIn(folder).size(), 2u);
  std::filesystem::remove_all(folder);
}

}  // namespace
