// byte_source_test.cc: a file's bytes, size and time as the system tells
// them, read to its end and at offsets past it; a pipe read to its end, and
// waited on no longer than asked while it is quiet.
#include "reader/input/byte_source.h"

#include <utime.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "gtest/gtest.h"
#include "tests/standard_input_pipe.h"

namespace {

// A file of the test's own holding text: test processes that run at once
// each have theirs.
std::string newFile(const std::string &text) {
  const std::string path =
      (std::filesystem::path(testing::TempDir()) /
       ("tarquellon_byte_source_" +
        std::to_string(
            std::chrono::steady_clock::now().time_since_epoch().count())))
          .string();
  std::FILE *file = std::fopen(path.c_str(), "wb");
  EXPECT_NE(file, nullptr);
  if (file == nullptr) return path;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  return path;
}

TEST(ByteSource, TellsAFilesSizeAndTimeAndReadsItToItsEnd) {
  const std::string path = newFile("0123456789");
  // 2026-12-18T10:00:00Z: the year of a syslog time is guessed from it.
  utimbuf times{};
  times.actime = 1797588000;
  times.modtime = 1797588000;
  ASSERT_EQ(utime(path.c_str(), &times), 0);
  {
    ByteSource source;
    std::string error;
    ASSERT_TRUE(source.open(path, &error)) << error;
    EXPECT_TRUE(source.regular());
    int64_t modified = 0;
    ASSERT_TRUE(source.modified(&modified));
    EXPECT_EQ(modified, 1797588000);
    uint64_t size = 0;
    ASSERT_TRUE(source.size(&size));
    EXPECT_EQ(size, 10u);
    char buffer[64];
    size_t got = 0;
    ASSERT_EQ(source.read(buffer, sizeof buffer, -1, &got, &error),
              ReadResult::data);
    EXPECT_EQ(std::string(buffer, got), "0123456789");
    EXPECT_EQ(source.read(buffer, sizeof buffer, -1, &got, &error),
              ReadResult::end);
    // At offsets, where the system reads so: up to the end and no further.
    if (source.readsAtOffsets()) {
      EXPECT_TRUE(source.readAt(7, buffer, 10, &got, &error)) << error;
      EXPECT_EQ(std::string(buffer, got), "789");
      EXPECT_TRUE(source.readAt(10, buffer, 4, &got, &error)) << error;
      EXPECT_EQ(got, 0u);
      EXPECT_TRUE(source.readAt(1000, buffer, 4, &got, &error)) << error;
      EXPECT_EQ(got, 0u);
    }
  }
  std::filesystem::remove(path);
}

TEST(ByteSource, ReadsAPipeToItsEndAndWaitsOnItAsLongAsAsked) {
  StandardInputPipe pipe;
  ByteSource source;
  std::string error;
  ASSERT_TRUE(source.open("-", &error)) << error;
  EXPECT_FALSE(source.regular());
  char buffer[64];
  size_t got = 0;
  // Quiet: idle once the wait asked for is over, the one of no time at
  // once, well before the one of 400 ms measured beside it.
  const auto waited = [&](int milliseconds) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(source.read(buffer, sizeof buffer, milliseconds, &got, &error),
              ReadResult::idle);
    return std::chrono::steady_clock::now() - start;
  };
  const auto none = waited(0);
  const auto some = waited(400);
  // Not much sooner either (a system's timer may cut a wait by a tick).
  EXPECT_GE(some, std::chrono::milliseconds(300));
  EXPECT_LT(none, some / 2);
  ASSERT_TRUE(pipe.write("abc"));
  ASSERT_EQ(source.read(buffer, sizeof buffer, -1, &got, &error),
            ReadResult::data)
      << error;
  EXPECT_EQ(std::string(buffer, got), "abc");
  // Its writer gone: the pipe's end, not a failed read.
  pipe.closeWriter();
  EXPECT_EQ(source.read(buffer, sizeof buffer, -1, &got, &error),
            ReadResult::end)
      << error;
  EXPECT_EQ(source.read(buffer, sizeof buffer, 0, &got, &error),
            ReadResult::end)
      << error;
}

}  // namespace
