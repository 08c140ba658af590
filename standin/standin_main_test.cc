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

}  // namespace
