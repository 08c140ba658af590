// read_ahead_test.cc: a file read a read ahead, each read given whole and in
// order, and nothing told waiting once all of it was given.
#include "reader/input/read_ahead.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gtest/gtest.h"

namespace {

TEST(ReadAhead, GivesEachReadInOrderAndNoneWaitingAfterTheEnd) {
  if (std::getenv("TARQUELLON_QEMU_USER") != nullptr) {
    GTEST_SKIP() << "qemu-user 7.2 hangs when a program starts a thread";
  }
  const std::string path =
      (std::filesystem::path(testing::TempDir()) /
       ("tarquellon_read_ahead_" +
        std::to_string(
            std::chrono::steady_clock::now().time_since_epoch().count())))
          .string();
  std::FILE *file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("01234567", file);
  std::fclose(file);
  {
    ByteSource source;
    std::string error;
    ASSERT_TRUE(source.open(path, &error)) << error;
    ReadAhead ahead(&source, 4);  // two reads of four bytes, then the end
    for (const char *expected : {"0123", "4567"}) {
      SCOPED_TRACE(expected);
      const char *text = nullptr;
      size_t got = 0;
      ASSERT_EQ(ahead.next(-1, &text, &got, &error), ReadResult::data);
      EXPECT_EQ(std::string(text, got), expected);
    }
    const char *text = nullptr;
    size_t got = 0;
    EXPECT_EQ(ahead.next(-1, &text, &got, &error), ReadResult::end);
    // The second read's buffer, given back, is no read waiting.
    EXPECT_FALSE(ahead.backlogged(1));
  }
  std::filesystem::remove(path);
}

}  // namespace
