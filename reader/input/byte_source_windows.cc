// byte_source_windows.cc: CreateFile, ReadFile, and a pipe watched with
// PeekNamedPipe.
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdio>

#include "reader/input/byte_source.h"
#include "reader/text/windows_error.h"

namespace {

std::atomic<bool> gStopped{false};

std::string lastError() { return windowsErrorText(GetLastError()); }

FileIdentity identityFrom(const BY_HANDLE_FILE_INFORMATION &information) {
  FileIdentity identity;
  identity.known = true;
  identity.device = information.dwVolumeSerialNumber;
  identity.file = static_cast<uint64_t>(information.nFileIndexHigh) << 32 |
                  information.nFileIndexLow;
  return identity;
}

FileIdentity identityFrom(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file, &information)) return FileIdentity{};
  return identityFrom(information);
}

// A FILETIME, in 100 ns from 1601, as seconds since the epoch.
int64_t epochSeconds(const FILETIME &time) {
  const uint64_t ticks =
      static_cast<uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
  return static_cast<int64_t>(ticks / 10000000) - 11644473600;
}

HANDLE asHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

void stopAllReading() { gStopped.store(true); }

bool readingStopped() { return gStopped.load(); }

FileIdentity identityOf(const std::string &path) {
  // FILE_FLAG_BACKUP_SEMANTICS opens a folder too.
  const HANDLE file = CreateFileA(
      path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FileIdentity{};
  const FileIdentity identity = identityFrom(file);
  CloseHandle(file);
  return identity;
}

ByteSource::~ByteSource() { close(); }

bool ByteSource::open(const std::string &path, std::string *error) {
  close();
  standardInput_ = path == "-";
  HANDLE file =
      standardInput_
          ? GetStdHandle(STD_INPUT_HANDLE)
          : CreateFileA(path.c_str(), GENERIC_READ,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE || file == nullptr) {
    *error = standardInput_ ? "no standard input" : lastError();
    return false;
  }
  handle_ = reinterpret_cast<intptr_t>(file);
  const DWORD type = GetFileType(file);
  regular_ = type == FILE_TYPE_DISK;
  waitable_ = type == FILE_TYPE_PIPE;
  if (regular_) {
    // CreateFile opens a folder only with FILE_FLAG_BACKUP_SEMANTICS; a
    // file of the disk that is a folder cannot come here.
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(file, &information)) {
      identity_ = identityFrom(information);
      modifiedKnown_ = true;
      modified_ = epochSeconds(information.ftLastWriteTime);
      size_ =
          uint64_t{information.nFileSizeHigh} << 32 | information.nFileSizeLow;
    }
  }
  return true;
}

ReadResult ByteSource::read(char *buffer, size_t size, int idleMilliseconds,
                            size_t *got, std::string *error) {
  *got = 0;
  const HANDLE file = asHandle(handle_);
  if (readingStopped()) return ReadResult::stopped;
  if (waitable_) {
    // Windows has no poll for an anonymous pipe: ask what waits in it,
    // and whether the reading is stopped, every 10 ms.
    for (int waited = 0;; waited += 10) {
      DWORD waiting = 0;
      if (!PeekNamedPipe(file, nullptr, 0, nullptr, &waiting, nullptr)) break;
      if (waiting > 0) break;
      if (readingStopped()) return ReadResult::stopped;
      if (idleMilliseconds >= 0 && waited >= idleMilliseconds) {
        return ReadResult::idle;
      }
      Sleep(10);
    }
  }
  const DWORD wanted =
      size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  DWORD count = 0;
  if (!ReadFile(file, buffer, wanted, &count, nullptr)) {
    // The writer of a pipe has closed it: the input's end.
    if (GetLastError() == ERROR_BROKEN_PIPE) return ReadResult::end;
    *error = lastError();
    return ReadResult::failed;
  }
  if (count == 0) return ReadResult::end;
  *got = count;
  return ReadResult::data;
}

// ReadFile at an OVERLAPPED offset on a handle opened for synchronous
// reads moves the handle's one file pointer as it reads; under Wine, blocks
// read so on several threads at once came out unlike one thread's. A file
// is read here by read() alone, on the reading thread.
bool ByteSource::readsAtOffsets() const { return false; }

bool ByteSource::readAt(uint64_t, char *, size_t, size_t *got,
                        std::string *error) const {
  *got = 0;
  *error = "not read at offsets here";
  return false;
}

bool ByteSource::seek(uint64_t offset, std::string *error) {
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(asHandle(handle_), to, nullptr, FILE_BEGIN)) {
    *error = lastError();
    return false;
  }
  return true;
}

void ByteSource::close() {
  if (handle_ != -1 && !standardInput_) CloseHandle(asHandle(handle_));
  handle_ = -1;
  regular_ = false;
  waitable_ = false;
  identity_ = FileIdentity{};
  modifiedKnown_ = false;
}

FileIdentity standardOutputIdentity() {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == INVALID_HANDLE_VALUE || output == nullptr ||
      GetFileType(output) != FILE_TYPE_DISK) {
    return FileIdentity{};
  }
  return identityFrom(output);
}

bool standardOutputIsTerminal() { return _isatty(_fileno(stdout)) != 0; }

bool standardInputIsTerminal() { return _isatty(_fileno(stdin)) != 0; }

const char *terminalEndKeys() { return "Ctrl-Z, then Enter,"; }
