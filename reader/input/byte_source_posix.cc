// byte_source_posix.cc: open, fstat, poll, read and pread.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "reader/input/byte_source.h"

namespace {

constexpr int kPipeBytes = 1 << 20;

// The stop: set, and a byte written to a pipe that every wait for input
// watches too, made before the first wait.
std::atomic<bool> gStopped{false};
std::atomic<int> gStopWrite{-1};

// The pipe's end to watch, made once for the process: -1 where none can be.
int stopPipe() {
  static const int read = [] {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    gStopWrite.store(ends[1]);
    return ends[0];
  }();
  return read;
}

FileIdentity identityFrom(const struct stat &status) {
  FileIdentity identity;
  identity.known = true;
  identity.device = static_cast<uint64_t>(status.st_dev);
  identity.file = static_cast<uint64_t>(status.st_ino);
  return identity;
}

}  // namespace

void stopAllReading() {
  gStopped.store(true);
  const int end = gStopWrite.load();
  if (end >= 0) {
    const char byte = 0;
    (void)!::write(end, &byte, 1);
  }
}

bool readingStopped() { return gStopped.load(); }

FileIdentity identityOf(const std::string &path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return FileIdentity{};
  return identityFrom(status);
}

ByteSource::~ByteSource() { close(); }

bool ByteSource::open(const std::string &path, std::string *error) {
  close();
  standardInput_ = path == "-";
  const int fd = standardInput_ ? STDIN_FILENO
                                : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = std::strerror(errno);
    return false;
  }
  handle_ = fd;
  struct stat status {};
  if (::fstat(fd, &status) == 0) {
    regular_ = S_ISREG(status.st_mode);
    waitable_ = !regular_;
    // A pipe as large as the system lets anyone make one, so that a read
    // takes in as much as the writer has written while the last read's
    // lines were read, up to a block's worth; where it cannot grow, it
    // is read as it is.
#ifdef F_SETPIPE_SZ  // Linux's alone; elsewhere the pipe is as it is
    if (S_ISFIFO(status.st_mode)) (void)::fcntl(fd, F_SETPIPE_SZ, kPipeBytes);
#endif
    identity_ = identityFrom(status);
    modifiedKnown_ = regular_;
    modified_ = static_cast<int64_t>(status.st_mtime);
    size_ = static_cast<uint64_t>(status.st_size);
  }
  return true;
}

ReadResult ByteSource::read(char *buffer, size_t size, int idleMilliseconds,
                            size_t *got, std::string *error) {
  *got = 0;
  const int fd = static_cast<int>(handle_);
  if (waitable_) {
    const int stop = stopPipe();
    pollfd wanted[2] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
    int ready = 0;
    while ((ready = ::poll(wanted, stop >= 0 ? 2 : 1, idleMilliseconds)) < 0 &&
           errno == EINTR) {
    }
    if (readingStopped()) return ReadResult::stopped;
    if (ready == 0) return ReadResult::idle;
  } else if (readingStopped()) {
    return ReadResult::stopped;
  }
  ssize_t count = 0;
  while ((count = ::read(fd, buffer, size)) < 0 && errno == EINTR) {
  }
  if (count < 0) {
    *error = std::strerror(errno);
    return ReadResult::failed;
  }
  if (count == 0) return ReadResult::end;
  *got = static_cast<size_t>(count);
  return ReadResult::data;
}

bool ByteSource::readsAtOffsets() const { return regular_; }

bool ByteSource::readAt(uint64_t offset, char *buffer, size_t size, size_t *got,
                        std::string *error) const {
  *got = 0;
  const int fd = static_cast<int>(handle_);
  while (*got < size) {
    const ssize_t count = ::pread(fd, buffer + *got, size - *got,
                                  static_cast<off_t>(offset + *got));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      *error = std::strerror(errno);
      return false;
    }
    if (count == 0) break;
    *got += static_cast<size_t>(count);
  }
  return true;
}

bool ByteSource::seek(uint64_t offset, std::string *error) {
  if (::lseek(static_cast<int>(handle_), static_cast<off_t>(offset), SEEK_SET) <
      0) {
    *error = std::strerror(errno);
    return false;
  }
  return true;
}

void ByteSource::close() {
  if (handle_ >= 0 && !standardInput_) ::close(static_cast<int>(handle_));
  handle_ = -1;
  regular_ = false;
  waitable_ = false;
  identity_ = FileIdentity{};
  modifiedKnown_ = false;
}

FileIdentity standardOutputIdentity() {
  struct stat status {};
  if (::fstat(STDOUT_FILENO, &status) != 0 ||
      !(S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode))) {
    return FileIdentity{};
  }
  return identityFrom(status);
}

bool standardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

bool standardInputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

const char *terminalEndKeys() { return "Ctrl-D at a line's start"; }
