// reserved_regions_windows.cc: runs a program with many free regions over
// 16 MiB in its address space, as a long-running, fragmented process has.
// Usage: reserved_regions COUNT PROGRAM [ARGUMENT]...
// The program starts suspended, with this process's standard handles;
// COUNT reservations of 64 KiB, each followed by 17 MiB left free, are made
// in its address space before it runs. Answers the program's exit status,
// or 125 where it cannot be run so.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr SIZE_T kPiece = 64 * 1024;
constexpr SIZE_T kGap = 17 * 1024 * 1024;
// Reserved a few dozen at a time: a 32-bit process has no single free
// range for a hundred of them.
constexpr unsigned long kAtATime = 16;
constexpr int kCannotRun = 125;

// Reserves count pieces in process, kGap apart; false where the space has
// no room left for them.
bool reserveSparse(HANDLE process, unsigned long count) {
  for (unsigned long made = 0; made < count;) {
    const unsigned long here =
        count - made < kAtATime ? count - made : kAtATime;
    const SIZE_T stride = kPiece + kGap;
    // Found as one range, then given back and taken again a piece at a time:
    // the process is suspended, so nothing takes the range meanwhile.
    void *range = VirtualAllocEx(process, nullptr, here * stride, MEM_RESERVE,
                                 PAGE_NOACCESS);
    if (range == nullptr) return false;
    VirtualFreeEx(process, range, 0, MEM_RELEASE);
    for (unsigned long i = 0; i < here; ++i) {
      void *at = static_cast<char *>(range) + i * stride;
      if (VirtualAllocEx(process, at, kPiece, MEM_RESERVE, PAGE_NOACCESS) ==
          nullptr) {
        return false;
      }
    }
    made += here;
  }
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: reserved_regions COUNT PROGRAM [ARGUMENT]...\n");
    return kCannotRun;
  }
  const unsigned long count = std::strtoul(argv[1], nullptr, 10);
  std::string commandLine;
  for (int i = 2; i < argc; ++i) {
    if (i > 2) commandLine += ' ';
    commandLine += '"';
    commandLine += argv[i];
    commandLine += '"';
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE,
                      CREATE_SUSPENDED, nullptr, nullptr, &startup, &child)) {
    std::fprintf(stderr, "reserved_regions: cannot start %s: error %lu\n",
                 argv[2], GetLastError());
    return kCannotRun;
  }
  if (!reserveSparse(child.hProcess, count)) {
    std::fprintf(stderr,
                 "reserved_regions: no room for %lu regions: error %lu\n",
                 count, GetLastError());
    TerminateProcess(child.hProcess, kCannotRun);
    return kCannotRun;
  }
  ResumeThread(child.hThread);
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = kCannotRun;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  return static_cast<int>(status);
}
