// report_sink_linux.cc: a report's writes with write(2), and the log held
// with an open file description lock.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "survey/report_sink.h"

namespace {

int outputFd = -1;  // standard output's descriptor for this report
struct stat outputStat {};

// The descriptor the lock is taken on: a description of the log of this
// process's own, opened through /proc/self/fd, so that processes that share
// the host's description (started with one redirection for all of them)
// still exclude each other; an open file description lock is its
// description's, so no lock of the host's own (a POSIX lock of the
// process's, or one on the host's description) is ever released by ours.
// Kept open, never closed: closing a descriptor of a file would release
// every POSIX lock the process holds on it. Opened again where standard
// output is another file or the process has forked since (the child shares
// its parent's description).
int lockFd = -1;
pid_t lockFdOwner = 0;
int heldFd = -1;  // where the lock is held

bool sameFile(int fd, const struct stat &file) {
  struct stat other {};
  return fstat(fd, &other) == 0 && other.st_dev == file.st_dev &&
         other.st_ino == file.st_ino;
}

// A descriptor above the standard three, so that a host with standard error
// closed never has its messages land in the log.
int ownDescriptionOf(int fd) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  // O_APPEND, which an append-only file (chattr +a) asks of every opening
  // for writing; nothing is written through it.
  const int opened = open(path, O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
  if (opened < 0) return -1;
  if (opened > 2) return opened;
  const int moved = fcntl(opened, F_DUPFD_CLOEXEC, 3);
  close(opened);
  return moved;
}

int lockDescriptor() {
  const pid_t self = getpid();
  if (lockFd >= 0 && lockFdOwner == self && sameFile(lockFd, outputStat)) {
    return lockFd;
  }
  lockFd = ownDescriptionOf(outputFd);
  lockFdOwner = self;
  if (lockFd >= 0 && !sameFile(lockFd, outputStat)) lockFd = -1;
  // Without /proc, the host's own description: processes that share it do
  // not exclude each other.
  return lockFd >= 0 ? lockFd : outputFd;
}

long long nowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int setWholeFileLock(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end, however far the file grows
  return fcntl(fd, F_OFD_SETLK, &lock);
}

}  // namespace

SinkMode beginSink() {
  std::fflush(stdout);
  outputFd = fileno(stdout);
  if (outputFd < 0) return {false, false, false};
  const bool regular =
      fstat(outputFd, &outputStat) == 0 && S_ISREG(outputStat.st_mode);
  return {true, false, regular};
}

void sinkWrite(const char *bytes, size_t size) {
  while (size != 0) {
    const ssize_t written = write(outputFd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      std::fwrite(bytes, 1, size, stdout);
      std::fflush(stdout);
      return;
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
}

// F_OFD_SETLKW would wait without a bound; a try every millisecond waits
// for as long as the bound allows.
SinkLock lockSink(unsigned boundMs, char *why, size_t size) {
  const int fd = lockDescriptor();
  const long long deadline = nowMs() + boundMs;
  for (;;) {
    if (setWholeFileLock(fd, F_WRLCK) == 0) {
      heldFd = fd;
      return SinkLock::held;
    }
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
      std::snprintf(why, size, "fcntl(F_OFD_SETLK): %s", std::strerror(errno));
      return SinkLock::unavailable;
    }
    if (nowMs() >= deadline) return SinkLock::timedOut;
    const timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
  }
}

void unlockSink() {
  if (heldFd >= 0) setWholeFileLock(heldFd, F_UNLCK);
  heldFd = -1;
}

void endSink() { outputFd = -1; }
