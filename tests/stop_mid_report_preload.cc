// stop_mid_report_preload.cc: loaded with LD_PRELOAD, stops the process
// (SIGSTOP) right after its TARQUELLON_STOP_AFTER_WRITES-th write to
// standard output, once, having first written a byte to the FIFO at
// TARQUELLON_STOP_NOTICE: a test waits on that byte, not on time, for the
// process to be stopped in the middle of a report, holding its log.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

namespace {

using WriteCall = ssize_t (*)(int, const void *, size_t);

long writesToStdout = 0;

}  // namespace

extern "C" ssize_t write(int fd, const void *bytes, size_t size) {
  static const auto next =
      reinterpret_cast<WriteCall>(dlsym(RTLD_NEXT, "write"));
  const ssize_t written = next(fd, bytes, size);
  if (fd != 1) return written;
  const char *after = std::getenv("TARQUELLON_STOP_AFTER_WRITES");
  const char *notice = std::getenv("TARQUELLON_STOP_NOTICE");
  if (after == nullptr || notice == nullptr) return written;
  if (++writesToStdout != std::strtol(after, nullptr, 10)) return written;
  const int fifo = open(notice, O_WRONLY | O_CLOEXEC);
  if (fifo >= 0) {
    next(fifo, "s", 1);
    close(fifo);
  }
  raise(SIGSTOP);
  return written;
}
