// standin_main_test.cc: the stand-in host's main loop, unscripted: the datum
// it reads from --input, as the module is handed it.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "host/zq.h"
#include "standin/standin_state.h"
#include "standin/zq_standin.h"

namespace {

// What the compute function found on "Dump".
std::string handed;

int takeDatum() {
  const zqDatum *datum = zqInputDataGet(zqInputPortOpen("Dump"));
  handed.clear();
  if (datum->size > 0) {
    handed.assign(reinterpret_cast<const char *>(datum->bytes), datum->size);
  }
  return 0;
}

TEST(StandInMain, HandsOnTheInputFileByteForByte) {
  // The host reads in chunks of 64 KiB: sizes on each side of them.
  for (const size_t size : {size_t{0}, size_t{1}, size_t{65536}, size_t{65537},
                            size_t{200000}, size_t{1} << 20}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
      bytes[i] = static_cast<char>((i * 7919) >> 3);
    }
    // A path of its own: test binaries of other builds may run at once.
    const std::string path = testing::TempDir() + "standin_datum_" +
                             std::to_string(getpid()) + ".bin";
    std::FILE *file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, size, file), size);
    ASSERT_EQ(std::fclose(file), 0);

    zqStandInReset();
    const zqComputeFunc table[2] = {takeDatum, nullptr};
    set_zq_FuncTable(table);
    // Two arguments: on Windows a lone one is the program's name where the
    // test binary was started with none.
    char fires[] = "--fires=1";
    std::string input = "--input=" + path;
    char *argv[] = {fires, &input[0], nullptr};
    char *envp[] = {nullptr};
    handed = "not fired";
    EXPECT_EQ(zqMain(2, argv, envp), 0);
    EXPECT_TRUE(handed == bytes) << handed.size() << " bytes handed on";
    std::remove(path.c_str());
  }
  zqStandInReset();
}

// The statuses the module's calls answer, as the session's: the last one
// that is not 0, whatever its sign, the check-out's among them.
int computeAnswer = 0;
int checkOutAnswer = 0;
int compute() { return computeAnswer; }
int checkOut() { return checkOutAnswer; }

TEST(StandInMain, AnswersTheLastStatusThatIsNotZero) {
  const struct {
    int compute;
    int checkOut;
    int session;
  } cases[] = {
      {0, 0, 0},   {3, 0, 3},   {-1, 0, -1}, {0, 4, 4},
      {0, -2, -2}, {3, -2, -2}, {-1, 5, 5},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.compute) + " " + std::to_string(c.checkOut));
    zqStandInReset();
    const zqComputeFunc table[2] = {compute, nullptr};
    set_zq_FuncTable(table);
    set_zqPortCheckOut(checkOut);
    computeAnswer = c.compute;
    checkOutAnswer = c.checkOut;
    // Two arguments: on Windows a lone one is the program's name where the
    // test binary was started with none.
    char fires[] = "--fires=2";
    char interval[] = "--interval=0";
    char *argv[] = {fires, interval, nullptr};
    char *envp[] = {nullptr};
    EXPECT_EQ(zqMain(2, argv, envp), c.session);
  }
  zqStandInReset();
}

}  // namespace
