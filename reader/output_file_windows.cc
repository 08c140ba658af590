// output_file_windows.cc: a temporary made with CREATE_NEW beside the file,
// flushed, and moved over it with MoveFileEx.
#include "reader/output_file_windows.h"

#include <windows.h>

#include "reader/output_file.h"
#include "reader/text/windows_error.h"

namespace {

// Writes text to a newly created temporary beside the target, flushes and closes it, then moves it
// over the target, and deletes it if a step fails. The first failure's error is saved at once,
// since later calls may change what GetLastError() gives. Writes go through this pointer, which
// holds WriteFile until replaceOutputWriteFile sets another for the whole process.
WriteFileCall writeFileCall = WriteFile;

HANDLE openTemporary(const std::string &path, std::string *temporary) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    *temporary = path + ".tmp-" + std::to_string(GetCurrentProcessId()) + "-" +
                 std::to_string(attempt);
    const HANDLE file =
        CreateFileA(temporary->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE ||
        (GetLastError() != ERROR_FILE_EXISTS &&
         GetLastError() != ERROR_ALREADY_EXISTS)) {
      return file;
    }
  }
  return INVALID_HANDLE_VALUE;
}

bool writeAll(HANDLE file, const std::string &text) {
  const char *at = text.data();
  size_t left = text.size();
  while (left > 0) {
    // WriteFile counts in a DWORD, so long text is asked for in parts of at most 1 GiB: 2.5 GiB
    // goes as 1, 1 and 0.5 GiB if each is taken whole.
    const DWORD wanted =
        left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
    DWORD wrote = 0;
    if (!writeFileCall(file, at, wanted, &wrote, nullptr)) return false;
    // A call that succeeds but takes nothing could repeat this loop without end, so it becomes an
    // error.
    if (wrote == 0) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    at += wrote;
    left -= wrote;
  }
  return true;
}

}  // namespace

// Returns the function in use until now, so that a caller can put it back.
WriteFileCall replaceOutputWriteFile(WriteFileCall call) {
  const WriteFileCall before = writeFileCall;
  writeFileCall = call;
  return before;
}

PathKind pathKindOf(const std::string &path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::none;
  return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0
             ? PathKind::other
             : PathKind::regular;
}

bool writeFileWhole(const std::string &path, const std::string &text,
                    std::string *error) {
  std::string temporary;
  const HANDLE file = openTemporary(path, &temporary);
  if (file == INVALID_HANDLE_VALUE) {
    *error = windowsErrorText(GetLastError());
    return false;
  }
  bool written = writeAll(file, text) && FlushFileBuffers(file);
  DWORD reason = written ? 0 : GetLastError();
  // Closed before the move: the handle was opened with no sharing, so the move would be refused
  // while it is open.
  if (!CloseHandle(file) && written) {
    written = false;
    reason = GetLastError();
  }
  if (written &&
      !MoveFileExA(temporary.c_str(), path.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    written = false;
    reason = GetLastError();
  }
  if (!written) {
    DeleteFileA(temporary.c_str());
    *error = windowsErrorText(reason);
  }
  return written;
}
