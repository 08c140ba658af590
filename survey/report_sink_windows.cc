// report_sink_windows.cc: a report's writes through the run-time's _write
// in binary mode, and the log held with a mutex named after the file and
// LockFileEx.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "survey/report_sink.h"

// In text mode the C run-time's _write (msvcrt's and the UCRT's alike)
// turns each LF into CR LF through a small buffer of its own and calls
// WriteFile each time that fills (2,047 bytes a write under Wine, ending
// inside lines). In binary mode _write hands its bytes to one WriteFile
// (after a seek to the end where the host opened the file for appending).
// So for the length of a report the descriptor is in binary mode and the
// report writes the CR before each LF itself: the bytes are those that
// text mode writes. The host's own output still in the buffer is flushed
// first, in the mode it was written for, and the mode is set back after
// the report's last write.

namespace {

int outputFd = -1;
// The mode standard output had before the report, while the report has it
// in binary mode; -1 when the report left the mode alone.
int hostMode = -1;
HANDLE heldHandle = INVALID_HANDLE_VALUE;

// A lock on the whole file would be mandatory on Windows: the host's own
// writes to the file, and those of every process that appends to it
// without the lock, would fail while it is held. So every report locks one
// byte far past any log's end, which no write touches: the lock holds the
// log among the processes that take it, and stops no other write.
constexpr DWORD kLockedByteHigh = 0x40000000;  // offset 2^62

OVERLAPPED lockedByte() {
  OVERLAPPED at{};
  at.Offset = 0;
  at.OffsetHigh = kLockedByteHigh;
  return at;
}

// Not every handle takes a byte-range lock: Wine's handle on a descriptor
// that a Linux shell opened answers ERROR_INVALID_FUNCTION. So every report
// first takes a mutex named after the file, which all processes of the
// session share; the byte's lock, where the handle takes one, holds the log
// too for processes on other machines that share the file. The mutex is
// taken first, so that no two reports wait for each other's second lock.
HANDLE fileMutex = nullptr;
wchar_t mutexName[96];
bool mutexHeld = false;
bool byteHeld = false;

// The mutex's name for the file: its volume's serial number and its file
// id (FileIdInfo, which Wine answers for a Linux descriptor too, where it
// answers GetFileInformationByHandle with ERROR_INVALID_HANDLE; Wine gives
// volume 0 and the inode, so two logs on two file systems may share a
// mutex: their reports then wait for each other, and stay whole). False
// where the file has no id to be had.
bool nameMutexOf(HANDLE file, wchar_t *name, size_t size) {
  FILE_ID_INFO id{};
  if (GetFileInformationByHandleEx(file, FileIdInfo, &id, sizeof id)) {
    unsigned long long half[2];
    std::memcpy(half, id.FileId.Identifier, sizeof half);
    std::swprintf(name, size, L"Local\\tarquellon-log-%016llx-%016llx%016llx",
                  static_cast<unsigned long long>(id.VolumeSerialNumber),
                  half[1], half[0]);
    return true;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return false;
  std::swprintf(name, size, L"Local\\tarquellon-log-%016llx-%016llx%08lx%08lx",
                static_cast<unsigned long long>(info.dwVolumeSerialNumber),
                0ULL, static_cast<unsigned long>(info.nFileIndexHigh),
                static_cast<unsigned long>(info.nFileIndexLow));
  return true;
}

// The file's mutex, kept from one report to the next while standard
// output is the same file; null where it cannot be had.
HANDLE mutexOf(HANDLE file) {
  wchar_t name[sizeof mutexName / sizeof mutexName[0]];
  if (!nameMutexOf(file, name, sizeof name / sizeof name[0])) return nullptr;
  if (fileMutex != nullptr && std::wcscmp(name, mutexName) == 0) {
    return fileMutex;
  }
  if (fileMutex != nullptr) CloseHandle(fileMutex);
  fileMutex = CreateMutexW(nullptr, FALSE, name);
  std::wcscpy(mutexName, name);
  return fileMutex;
}

DWORD msLeft(ULONGLONG deadline) {
  const ULONGLONG now = GetTickCount64();
  return now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
}

}  // namespace

SinkMode beginSink() {
  hostMode = -1;
  std::fflush(stdout);
  outputFd = _fileno(stdout);
  if (outputFd < 0) return {false, false, false};  // no descriptor
  const int mode = _setmode(outputFd, _O_BINARY);
  if (mode != _O_TEXT && mode != _O_BINARY) {
    if (mode != -1) _setmode(outputFd, mode);  // a wide mode: as it was
    return {false, false, false};
  }
  if (mode == _O_TEXT) hostMode = mode;
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(outputFd));
  const bool regular =
      handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK;
  return {true, mode == _O_TEXT, regular};
}

void sinkWrite(const char *bytes, size_t size) {
  while (size != 0) {
    const int written = _write(outputFd, bytes, static_cast<unsigned>(size));
    if (written <= 0) {
      // The stream writes the rest through the descriptor, in binary mode
      // still, and keeps the error for the host.
      std::fwrite(bytes, 1, size, stdout);
      std::fflush(stdout);
      return;
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
}

// The mutex is waited for with the bound as a timeout; LockFileEx without
// LOCKFILE_FAIL_IMMEDIATELY would wait without one, so the byte is tried
// every millisecond for what is left of the bound.
SinkLock lockSink(unsigned boundMs, char *why, size_t size) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(outputFd));
  const ULONGLONG deadline = GetTickCount64() + boundMs;
  const HANDLE mutex = mutexOf(handle);
  if (mutex != nullptr) {
    const DWORD waited = WaitForSingleObject(mutex, boundMs);
    // An owner that ended without releasing it leaves it abandoned: ours.
    if (waited == WAIT_TIMEOUT) return SinkLock::timedOut;
    mutexHeld = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
  }
  for (;;) {
    OVERLAPPED at = lockedByte();
    if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY,
                   0, 1, 0, &at)) {
      heldHandle = handle;
      byteHeld = true;
      return SinkLock::held;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
      if (mutexHeld) return SinkLock::held;  // the handle takes no lock
      std::snprintf(why, size, "LockFileEx: error %lu",
                    static_cast<unsigned long>(error));
      return SinkLock::unavailable;
    }
    if (msLeft(deadline) == 0) {
      unlockSink();
      return SinkLock::timedOut;
    }
    Sleep(1);
  }
}

void unlockSink() {
  if (byteHeld) {
    OVERLAPPED at = lockedByte();
    UnlockFileEx(heldHandle, 0, 1, 0, &at);
  }
  byteHeld = false;
  heldHandle = INVALID_HANDLE_VALUE;
  if (mutexHeld) ReleaseMutex(fileMutex);
  mutexHeld = false;
}

void endSink() {
  if (hostMode != -1) _setmode(outputFd, hostMode);
  hostMode = -1;
  outputFd = -1;
}
