// output_file_windows.cc: a temporary made with CREATE_NEW beside the file,
// flushed, and moved over it with MoveFileEx.
#include "reader/output/output_file_windows.h"

#include <windows.h>

#include "reader/output/output_file.h"
#include "reader/output/output_temporaries.h"
#include "reader/text/windows_error.h"

namespace {

// One pointer serves the whole process, so a replacement stays in force for each later write until
// the earlier call is put back.
WriteFileCall writeFileCall = WriteFile;

HANDLE openTemporary(const std::string &path, std::string *temporary) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    *temporary = path + ".tmp-" + std::to_string(GetCurrentProcessId()) + "-" +
                 std::to_string(attempt);
    // Shared for deletion alone: a run ended at once deletes it while it
    // is open (removeOutputTemporaries).
    const HANDLE file =
        CreateFileA(temporary->c_str(), GENERIC_WRITE, FILE_SHARE_DELETE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Any failure but a taken name is returned at once, with the last error still the one
    // CreateFileA set, which open turns into text.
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
    // WriteFile counts in a 32-bit DWORD, so a longer text goes in pieces: 0x50000000 bytes are
    // asked for as 0x40000000 and then, if all were taken, 0x10000000.
    const DWORD wanted =
        left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
    DWORD wrote = 0;
    if (!writeFileCall(file, at, wanted, &wrote, nullptr)) return false;
    // Without this a success that wrote nothing would repeat for ever, and the last error might
    // belong to some earlier call.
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

WriteFileCall replaceOutputWriteFile(WriteFileCall call) {
  const WriteFileCall before = writeFileCall;
  writeFileCall = call;
  return before;
}

PathKind pathKindOf(const std::string &path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // Any failure to read the attributes counts as none, not only a missing file.
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::none;
  return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0
             ? PathKind::other
             : PathKind::regular;
}

// Links are not resolved here: the path is its own target, and the error is never set.
bool followLinks(const std::string &path, std::string *target, std::string *) {
  *target = path;
  return true;
}

void splitPath(const std::string &path, std::string *folder,
               std::string *name) {
  // The separator stays with the folder, because "C:\" is the root of a drive and "C:" its current
  // folder. "C:map.svg" gives "C:" and "map.svg".
  const size_t slash = path.find_last_of("/\\:");
  *name = slash == std::string::npos ? path : path.substr(slash + 1);
  *folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

void removeFileAtOnce(const char *name) { DeleteFileA(name); }

bool OutputFile::open(const std::string &path, std::string *error) {
  // Opening again first drops a temporary still open from before, whose name and slot would be
  // overwritten below.
  discard();
  target_ = path;
  const HANDLE file = openTemporary(target_, &temporary_);
  if (file == INVALID_HANDLE_VALUE) {
    *error = windowsErrorText(GetLastError());
    return false;
  }
  // INVALID_HANDLE_VALUE is -1 as an integer, the same mark handle_ carries when nothing is open,
  // so a valid handle cannot be mistaken for it.
  handle_ = reinterpret_cast<intptr_t>(file);
  slot_ = rememberTemporary(temporary_);
  return true;
}

bool OutputFile::commit(const std::string &text, std::string *error) {
  if (handle_ == -1) {
    *error = windowsErrorText(ERROR_INVALID_HANDLE);
    return false;
  }
  const HANDLE file = reinterpret_cast<HANDLE>(handle_);
  // Cleared before any step can fail, so a later discard neither closes the handle twice nor
  // deletes by the old name.
  handle_ = -1;
  bool written = writeAll(file, text) && FlushFileBuffers(file);
  // Read before CloseHandle and DeleteFileA, which may set a last error of their own.
  DWORD reason = written ? 0 : GetLastError();
  if (!CloseHandle(file) && written) {
    written = false;
    reason = GetLastError();
  }
  // Reached only when the write, flush and close all succeeded; otherwise the old file is left as
  // it was.
  if (written &&
      !MoveFileExA(temporary_.c_str(), target_.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    written = false;
    reason = GetLastError();
  }
  if (!written) {
    DeleteFileA(temporary_.c_str());
    *error = windowsErrorText(reason);
  }
  forgetTemporary(slot_);
  slot_ = -1;
  return written;
}

void OutputFile::discard() {
  if (handle_ == -1) return;
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
  // The handle is closed first, so the delete takes effect now and does not wait for the last
  // handle to go.
  DeleteFileA(temporary_.c_str());
  forgetTemporary(slot_);
  slot_ = -1;
}
