// failing_io_preload.cc: preloaded into tarquellon-read, fails its reads
// and writes where no disk of a test's would. TARQUELLON_FAIL_READ_AT=N: a
// read() or pread() of a file's byte N fails with EIO, as a disk's bad
// sector does. TARQUELLON_FAIL_TEMPORARY says what is done to its output
// files' temporaries (the files opened with ".tmp-" in their names):
// "write", each write() writes nothing and says no more (errno 0), which
// no disk answers but the system allows; "close", close() fails with EIO
// once the file is closed; "write+close", both.
// Both names are defined here: neither may stand for the other.
#undef _FILE_OFFSET_BITS
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kMostDescriptors = 4096;
bool temporaries[kMostDescriptors];

bool failing(const char *what) {
  static const char *const mode = std::getenv("TARQUELLON_FAIL_TEMPORARY");
  return mode != nullptr && std::strstr(mode, what) != nullptr;
}

bool temporary(int fd) {
  return fd >= 0 && fd < kMostDescriptors && temporaries[fd];
}

template <typename Function>
Function next(const char *name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// A read of size bytes at offset, failed with EIO where it takes in the
// byte TARQUELLON_FAIL_READ_AT.
bool readFails(long long offset, size_t size) {
  static const char *const at = std::getenv("TARQUELLON_FAIL_READ_AT");
  if (at == nullptr || offset < 0) return false;
  const long long bad = std::atoll(at);
  if (offset > bad || offset + static_cast<long long>(size) <= bad) {
    return false;
  }
  errno = EIO;
  return true;
}

using Open = int (*)(const char *, int, ...);

int opened(const char *name, const char *path, int flags, va_list args) {
  const mode_t mode =
      (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(args, mode_t) : 0;
  const int fd = next<Open>(name)(path, flags, mode);
  if (fd >= 0 && fd < kMostDescriptors) {
    temporaries[fd] = std::strstr(path, ".tmp-") != nullptr;
  }
  return fd;
}

}  // namespace

extern "C" {

int open(const char *path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int fd = opened("open", path, flags, args);
  va_end(args);
  return fd;
}

int open64(const char *path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int fd = opened("open64", path, flags, args);
  va_end(args);
  return fd;
}

ssize_t pread(int fd, void *data, size_t size, off_t offset) {
  if (readFails(offset, size)) return -1;
  return next<ssize_t (*)(int, void *, size_t, off_t)>("pread")(fd, data, size,
                                                                offset);
}

ssize_t pread64(int fd, void *data, size_t size, off64_t offset) {
  if (readFails(offset, size)) return -1;
  return next<ssize_t (*)(int, void *, size_t, off64_t)>("pread64")(
      fd, data, size, offset);
}

ssize_t read(int fd, void *data, size_t size) {
  // Where the descriptor has an offset: a file's.
  if (readFails(static_cast<long long>(lseek64(fd, 0, SEEK_CUR)), size)) {
    return -1;
  }
  return next<ssize_t (*)(int, void *, size_t)>("read")(fd, data, size);
}

ssize_t write(int fd, const void *data, size_t size) {
  if (temporary(fd) && failing("write")) {
    errno = 0;
    return 0;
  }
  return next<ssize_t (*)(int, const void *, size_t)>("write")(fd, data, size);
}

int close(int fd) {
  const bool failed = temporary(fd) && failing("close");
  if (fd >= 0 && fd < kMostDescriptors) temporaries[fd] = false;
  const int result = next<int (*)(int)>("close")(fd);
  if (failed && result == 0) {
    errno = EIO;
    return -1;
  }
  return result;
}

}  // extern "C"
