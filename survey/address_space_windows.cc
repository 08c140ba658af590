// address_space_windows.cc: the report's bounds and regions on Windows, from
// GetSystemInfo and VirtualQuery, and the limits beside them.
#include "survey/address_space_windows.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "survey/address_space.h"
#include "survey/region_walk.h"
#include "survey/windows_limits.h"

namespace {

// Whether the flag's line has been written: once in a process, at its first
// report.
bool largeAddressAwareTold = false;

bool programIsLargeAddressAware() {
  const auto *base =
      reinterpret_cast<const unsigned char *>(GetModuleHandleW(nullptr));
  if (base == nullptr) return true;  // nothing known: nothing to advise
  const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
  const auto *nt =
      reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
  return (nt->FileHeader.Characteristics & IMAGE_FILE_LARGE_ADDRESS_AWARE) != 0;
}

}  // namespace

bool virtualQueryRegionAt(void *context, uintptr_t address,
                          RegionAnswer *answer) {
  // Of the record only RegionSize and State are used: the walk asks at the
  // base of each region. The call's result is looked at only to tell a
  // failed query, which leaves the record as it was.
  MEMORY_BASIC_INFORMATION info{};
  if (VirtualQuery(reinterpret_cast<LPCVOID>(address), &info, sizeof info) ==
      0) {
    static_cast<VirtualQueryContext *>(context)->lastError = GetLastError();
    return false;
  }
  *answer = RegionAnswer{static_cast<uintptr_t>(info.RegionSize),
                         info.State == MEM_FREE};
  return true;
}

void describeVirtualQueryFault(void *context, char *text, size_t size) {
  const DWORD error = static_cast<VirtualQueryContext *>(context)->lastError;
  char reason[kSurveyMessageSize] = "";
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reason, sizeof reason, nullptr);
  // The system's text ends in a line break (and often a full stop); the
  // message is one line.
  for (DWORD end = length; end > 0; --end) {
    const char c = reason[end - 1];
    if (c != '\r' && c != '\n' && c != ' ' && c != '.') break;
    reason[end - 1] = '\0';
  }
  std::snprintf(text, size, "VirtualQuery failed: %s (error %lu)",
                length == 0 ? "no text for the error" : reason,
                static_cast<unsigned long>(error));
}

WindowsLimitAnswers askWindowsLimits() {
  WindowsLimitAnswers answers{};
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  answers.memoryStatus = GlobalMemoryStatusEx(&status) != 0;
  if (answers.memoryStatus) {
    answers.totalPageFile = status.ullTotalPageFile;
    answers.availPageFile = status.ullAvailPageFile;
  } else {
    answers.memoryStatusError = GetLastError();
  }
  // A null handle asks for this process's own job; outside any job the
  // call fails, and no job limits it.
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION job{};
  if (QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation,
                                &job, sizeof job, nullptr) != 0) {
    const DWORD flags = job.BasicLimitInformation.LimitFlags;
    if ((flags & JOB_OBJECT_LIMIT_PROCESS_MEMORY) != 0) {
      answers.processMemoryLimit = job.ProcessMemoryLimit;
    }
    if ((flags & JOB_OBJECT_LIMIT_JOB_MEMORY) != 0) {
      answers.jobMemoryLimit = job.JobMemoryLimit;
    }
  }
  BOOL wow64 = FALSE;
  answers.wow64 = IsWow64Process(GetCurrentProcess(), &wow64) != 0 && wow64;
  answers.largeAddressAware = programIsLargeAddressAware();
  return answers;
}

bool addressSpaceCheck(SurveyNotes *notes) {
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  VirtualQueryContext query{0};
  // lpMaximumApplicationAddress is the space's last byte.
  const RegionSource regions{
      reinterpret_cast<uintptr_t>(system.lpMinimumApplicationAddress),
      reinterpret_cast<uintptr_t>(system.lpMaximumApplicationAddress) + 1,
      &query, virtualQueryRegionAt, describeVirtualQueryFault};
  const bool whole = reportFreeRegions(regions, notes);
  describeWindowsLimits(askWindowsLimits(), notes->largestListed,
                        !largeAddressAwareTold, notes);
  largeAddressAwareTold = true;
  return whole;
}
