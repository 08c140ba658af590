// proc_files_linux_test.cc: files read again through kept descriptors see
// each change made between two readings in one process.
#include "survey/proc_files_linux.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

const auto kPageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));

// The whole text of path, as a kept reading gives it; "" where it cannot
// be opened.
std::string keptText(const char *path) {
  KeptReading reading{-1, 0};
  if (!startKeptReading(path, &reading)) return "";
  std::string text;
  char buffer[4096];
  long got = 0;
  while ((got = readKept(&reading, buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<size_t>(got));
  }
  endKeptReading(&reading);
  return text;
}

// Whether the maps text lists a mapping that starts at address.
bool listsMappingAt(const std::string &maps, uintptr_t address) {
  char start[32];
  std::snprintf(start, sizeof start, "%" PRIxPTR "-", address);
  return maps.rfind(start, 0) == 0 ||
         maps.find(std::string("\n") + start) != std::string::npos;
}

// The start of the [stack] mapping that the maps text lists, or 0.
uintptr_t stackStart(const std::string &maps) {
  const size_t at = maps.find("[stack]");
  if (at == std::string::npos) return 0;
  const size_t line = maps.rfind('\n', at);
  return static_cast<uintptr_t>(std::strtoull(
      maps.c_str() + (line == std::string::npos ? 0 : line + 1), nullptr, 16));
}

// Grows the stack by touching 1 MiB below the caller's frame, then reads the
// maps from there.
__attribute__((noinline)) std::string mapsWithDeeperStack() {
  volatile char deep[1 << 20];
  for (size_t i = 0; i < sizeof deep; i += 512) deep[i] = 1;
  std::string maps = keptText("/proc/self/maps");
  return deep[0] == 1 ? maps : "";
}

// Each reading of the maps is made anew: a mapping made, then removed, and
// the stack grown between two readings, are seen.
TEST(KeptFiles, ReadTheMapsAnewEachTime) {
  const std::string before = keptText("/proc/self/maps");
  ASSERT_FALSE(before.empty());
  void *page =
      mmap(nullptr, kPageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(page, MAP_FAILED);
  const auto address = reinterpret_cast<uintptr_t>(page);
  EXPECT_FALSE(listsMappingAt(before, address));
  EXPECT_TRUE(listsMappingAt(keptText("/proc/self/maps"), address));
  munmap(page, kPageSize);
  EXPECT_FALSE(listsMappingAt(keptText("/proc/self/maps"), address));
  struct statfs filesystem {};
  const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const bool procfs = fstatfs(fd, &filesystem) == 0 &&
                      static_cast<long>(filesystem.f_type) == 0x9fa0;
  close(fd);
  const uintptr_t stack = stackStart(keptText("/proc/self/maps"));
  if (!procfs || stack == 0) {
    GTEST_SKIP() << "an emulator's maps, whose stack is mapped whole";
  }
  EXPECT_LT(stackStart(mapsWithDeeperStack()), stack);
}

// A file at a path of its own in the test's temporary directory.
struct TempPath {
  std::string path =
      testing::TempDir() + "tarquellon_kept_" + std::to_string(getpid());
  ~TempPath() { std::remove(path.c_str()); }
};

uintmax_t numberIn(const std::string &path, int *error) {
  uintmax_t value = 0;
  if (!readDecimalFile(path.c_str(), &value, error)) return UINTMAX_MAX;
  return value;
}

// A file missing, then made, written over in place, replaced, and deleted
// between readings: each reading tells the file as it is then.
TEST(KeptFiles, TellEachFileAsItIsAtTheReading) {
  const TempPath temp;
  const std::string &path = temp.path;
  const std::string replacement = path + ".new";
  std::remove(path.c_str());
  int error = 0;
  EXPECT_EQ(numberIn(path, &error), UINTMAX_MAX);
  EXPECT_EQ(error, ENOENT);
  std::ofstream(path) << "10\n";
  EXPECT_EQ(numberIn(path, &error), 10u) << "a file that appeared";
  EXPECT_EQ(error, 0);
  std::ofstream(path, std::ios::trunc) << "200\n";
  EXPECT_EQ(numberIn(path, &error), 200u) << "written over in place";
  std::ofstream(replacement) << "3000\n";
  ASSERT_EQ(std::rename(replacement.c_str(), path.c_str()), 0);
  EXPECT_EQ(numberIn(path, &error), 3000u) << "renamed over";
  std::remove(path.c_str());
  EXPECT_EQ(numberIn(path, &error), UINTMAX_MAX) << "deleted";
  EXPECT_EQ(error, ENOENT);
}

// The descriptors open in this process above the standard three.
std::vector<int> openDescriptors() {
  std::vector<int> open;
  for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) open.push_back(fd);
  }
  return open;
}

// The one descriptor open on path, other than other, or -1: an earlier
// reading in this process may have kept it already.
int descriptorOn(const char *path, int other = -1) {
  int found = -1;
  for (const int fd : openDescriptors()) {
    char link[256] = {};
    const std::string fdPath = "/proc/self/fd/" + std::to_string(fd);
    if (fd == other || readlink(fdPath.c_str(), link, sizeof link - 1) < 0 ||
        std::strcmp(link, path) != 0) {
      continue;
    }
    if (found >= 0) return -1;
    found = fd;
  }
  return found;
}

// The number at the front of the file at path, read as a test would.
uintmax_t numberReadAnew(const char *path) {
  std::ifstream file(path);
  uintmax_t value = UINTMAX_MAX;
  file >> value;
  return value;
}

// The host may put a file of its own on a kept descriptor's number, or
// close it: the next reading opens the file again, and leaves the host's
// file open.
TEST(KeptFiles, OpenAgainWhereTheHostTookTheDescriptor) {
  const char *const path = "/proc/sys/vm/max_map_count";
  const uintmax_t mappings = numberReadAnew(path);
  ASSERT_NE(mappings, UINTMAX_MAX);
  const TempPath hosts;
  std::ofstream(hosts.path) << "7\n";
  int error = 0;
  ASSERT_EQ(numberIn(path, &error), mappings);
  const int kept = descriptorOn(path);
  ASSERT_GE(kept, 0) << "no descriptor kept";

  const int host = open(hosts.path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(host, 0);
  ASSERT_EQ(dup2(host, kept), kept);
  close(host);
  EXPECT_EQ(numberIn(path, &error), mappings) << "its number taken";
  char text[8] = {};
  EXPECT_EQ(pread(kept, text, sizeof text - 1, 0), 2) << "the host's closed";
  EXPECT_STREQ(text, "7\n");

  const int keptAgain = descriptorOn(path, kept);
  close(kept);
  ASSERT_GE(keptAgain, 0) << "no descriptor kept";
  close(keptAgain);
  EXPECT_EQ(numberIn(path, &error), mappings) << "closed";
  EXPECT_GE(descriptorOn(path), 0) << "no descriptor kept";
}

// Only a file on procfs is kept: another, such as the copy of the maps an
// emulator writes when they are opened, would be read as it was then.
TEST(KeptFiles, KeepNoFileElsewhere) {
  const TempPath temp;
  std::ofstream(temp.path) << "5\n";
  const std::vector<int> before = openDescriptors();
  int error = 0;
  EXPECT_EQ(numberIn(temp.path, &error), 5u);
  EXPECT_EQ(openDescriptors(), before);
}

// A child forked after the maps were read reads its own, not its parent's.
TEST(KeptFiles, AForkedChildReadsItsOwnMaps) {
  // cmake/qemu-run says when a test runs there.
  if (std::getenv("TARQUELLON_QEMU_USER") != nullptr) {
    GTEST_SKIP() << "a child forked under qemu-user 7.2 spins";
  }
  ASSERT_FALSE(keptText("/proc/self/maps").empty());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    void *page =
        mmap(nullptr, kPageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    const bool seen =
        page != MAP_FAILED && listsMappingAt(keptText("/proc/self/maps"),
                                             reinterpret_cast<uintptr_t>(page));
    _exit(seen ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child read its parent's maps";
}

// A status line is its field's alone, "FIELD:<blanks>N kB" and nothing
// after: a field whose name starts with another's is not it.
TEST(StatusFiles, ReadTheNamedFieldOfTheFormAlone) {
  const struct {
    const char *text;
    bool read;
    uintmax_t bytes;
  } cases[] = {
      {"VmData:\t    5 kB\n", true, 5 * 1024},
      {"VmData:5 kB", true, 5 * 1024},
      {"VmDataX:\t 9 kB\nVmData:\t 5 kB\n", true, 5 * 1024},
      {"VmDat:\t 9 kB\nVmData:\t 5 kB\n", true, 5 * 1024},
      {"XVmData:\t 9 kB\n", false, 0},
      {"VmDataX:\t 9 kB\n", false, 0},
      {"VmData:\t 5 kBx\n", false, 0},
      {"VmData:\t 5 kB \n", false, 0},
      {"VmData:\t 5 MB\n", false, 0},
      {"VmData:\t kB\n", false, 0},
      {"", false, 0},
  };
  const std::string path =
      testing::TempDir() + "status_fields_" + std::to_string(getpid()) + ".txt";
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    {
      std::ofstream file(path, std::ios::binary | std::ios::trunc);
      file << c.text;
    }
    uintmax_t bytes = 0;
    EXPECT_EQ(readStatusKibibytes(path.c_str(), "VmData", &bytes), c.read);
    EXPECT_EQ(bytes, c.bytes);
  }
  std::remove(path.c_str());
}

}  // namespace
