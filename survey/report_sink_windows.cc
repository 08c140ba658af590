// report_sink_windows.cc: a report's writes through the run-time's _write
// in binary mode, and the log held with LockFileEx.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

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

// LockFileEx without LOCKFILE_FAIL_IMMEDIATELY would wait without a bound;
// a try every millisecond waits for as long as the bound allows.
SinkLock lockSink(unsigned boundMs, char *why, size_t size) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(outputFd));
  const ULONGLONG deadline = GetTickCount64() + boundMs;
  for (;;) {
    OVERLAPPED at = lockedByte();
    if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY,
                   0, 1, 0, &at)) {
      heldHandle = handle;
      return SinkLock::held;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
      std::snprintf(why, size, "LockFileEx: error %lu",
                    static_cast<unsigned long>(error));
      return SinkLock::unavailable;
    }
    if (GetTickCount64() >= deadline) return SinkLock::timedOut;
    Sleep(1);
  }
}

void unlockSink() {
  if (heldHandle == INVALID_HANDLE_VALUE) return;
  OVERLAPPED at = lockedByte();
  UnlockFileEx(heldHandle, 0, 1, 0, &at);
  heldHandle = INVALID_HANDLE_VALUE;
}

void endSink() {
  if (hostMode != -1) _setmode(outputFd, hostMode);
  hostMode = -1;
  outputFd = -1;
}
