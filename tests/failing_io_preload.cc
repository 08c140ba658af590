// failing_io_preload.cc: preloaded into tarquellon-read, fails its reads
// and writes where no disk of a test's would. TARQUELLON_FAIL_READ_AT=N: a
// read() or pread() of a file's byte N fails with EIO, as a disk's bad
// sector does. TARQUELLON_FAIL_TEMPORARY says what is done to its output
// files' temporaries (the files opened with ".tmp-" in their names):
// "write", each write() writes nothing and says no more (errno 0), which
// no disk answers but the system allows; "close", close() fails with EIO
// once the file is closed; "write+close", both. TARQUELLON_FAIL_STDOUT
// says what is done to writes to standard output: "short", every other one
// is interrupted (EINTR) before it writes anything, and the others write
// at most 1000 bytes of their first piece; "eio", every one fails with EIO
// once 100,000 bytes are written.
// Both names are defined here: neither may stand for the other.
#undef _FILE_OFFSET_BITS
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <sys/uio.h>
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

// What a write to standard output of size bytes does in its stead: -1
// with errno, or how many bytes, at most size, to write.
ssize_t standardOutputWrite(int fd, size_t size) {
  static const char *const mode = std::getenv("TARQUELLON_FAIL_STDOUT");
  static bool interrupt = false;
  static size_t written = 0;
  if (fd != 1 || mode == nullptr) return static_cast<ssize_t>(size);
  if (std::strcmp(mode, "eio") == 0 && written >= 100000) {
    errno = EIO;
    return -1;
  }
  if (std::strcmp(mode, "short") == 0) {
    interrupt = !interrupt;
    if (interrupt) {
      errno = EINTR;
      return -1;
    }
    if (size > 1000) size = 1000;
  }
  written += size;
  return static_cast<ssize_t>(size);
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
  const ssize_t take = standardOutputWrite(fd, size);
  if (take < 0) return -1;
  return next<ssize_t (*)(int, const void *, size_t)>("write")(
      fd, data, static_cast<size_t>(take));
}

ssize_t writev(int fd, const struct iovec *pieces, int count) {
  using Writev = ssize_t (*)(int, const struct iovec *, int);
  if (fd != 1 || count <= 0) return next<Writev>("writev")(fd, pieces, count);
  size_t size = 0;
  for (int i = 0; i < count; ++i) size += pieces[i].iov_len;
  const ssize_t take = standardOutputWrite(fd, size);
  if (take < 0) return -1;
  if (static_cast<size_t>(take) == size) {
    return next<Writev>("writev")(fd, pieces, count);
  }
  // Cut short: what is left of the first piece.
  const size_t first = pieces[0].iov_len < static_cast<size_t>(take)
                           ? pieces[0].iov_len
                           : static_cast<size_t>(take);
  return next<ssize_t (*)(int, const void *, size_t)>("write")(
      fd, pieces[0].iov_base, first);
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
