// output_file_windows_test.cc: a write that answers success having written
// nothing is told as a full disk, not as whatever error came before.
#include "reader/output/output_file_windows.h"

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "gtest/gtest.h"
#include "reader/output/output_file.h"
#include "reader/text/windows_error.h"

namespace {

// Stands in for WriteFile with the same signature. The stale error it leaves lets the test tell an
// error set by writeAll from one merely passed along.
BOOL WINAPI writesNothing(HANDLE, LPCVOID, DWORD, LPDWORD wrote, LPOVERLAPPED) {
  SetLastError(ERROR_ACCESS_DENIED);  // left by a call before, not this one
  *wrote = 0;
  return TRUE;
}

std::string contents(const std::filesystem::path &path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(WindowsOutputFile, AWriteOfNothingIsAFullDisk) {
  const std::filesystem::path folder =
      std::filesystem::path(testing::TempDir()) /
      ("tarquellon_output_file_windows_" +
       std::to_string(
           std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path path = folder / "map.svg";
  // The stream is a temporary object, so the old text is flushed and the file closed by the end of
  // this statement, before the replacement is tried.
  std::ofstream(path, std::ios::binary) << "<svg>old</svg>\n";
  const WriteFileCall before = replaceOutputWriteFile(writesNothing);
  std::string error;
  const bool written =
      writeFileWhole(path.string(), "<svg>new</svg>\n", &error);
  // Put back before the checks, so that later tests in this process write with the real call.
  replaceOutputWriteFile(before);
  EXPECT_FALSE(written);
  EXPECT_EQ(error, windowsErrorText(ERROR_DISK_FULL));
  // The failed write stops commit before its move, so the old text must survive.
  EXPECT_EQ(contents(path), "<svg>old</svg>\n");
  size_t names = 0;
  for (const auto &entry : std::filesystem::directory_iterator(folder)) {
    (void)entry;
    ++names;
  }
  // The one name is map.svg: a second would be a temporary that commit failed to delete.
  EXPECT_EQ(names, 1u);
  std::filesystem::remove_all(folder);
}

}  // namespace
