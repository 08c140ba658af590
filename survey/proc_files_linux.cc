// proc_files_linux.cc: reads small /proc files whole into a stack buffer.
#include "survey/proc_files_linux.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The most of a file that is read: /proc/self/status is under 2 KiB, and
// /proc/meminfo has its commit lines in its first 2 KiB.
constexpr size_t kLongestProcFile = 4096;

// Reads the file at path into text, NUL-terminated; the bytes read, or -1
// with the errno in *error (where given).
long readWhole(const char *path, char *text, size_t size, int *error) {
  int fd = openForReading(path);
  long step = 0;
  size_t got = 0;
  if (fd >= 0) {
    while (got + 1 < size &&
           (step = readDescriptor(&fd, text + got, size - 1 - got)) > 0) {
      got += static_cast<size_t>(step);
    }
  }
  const int failure = errno;
  if (fd >= 0) close(fd);
  if (fd < 0 || step < 0) {
    if (error != nullptr) *error = failure;
    return -1;
  }
  if (error != nullptr) *error = 0;
  text[got] = '\0';
  return static_cast<long>(got);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The digits at text, saturating; false where there are none.
bool parseDecimal(const char *text, uintmax_t *value, const char **end) {
  uintmax_t number = 0;
  const char *c = text;
  for (; isDigit(*c); ++c) {
    const auto digit = static_cast<uintmax_t>(*c - '0');
    number =
        number > (UINTMAX_MAX - digit) / 10 ? UINTMAX_MAX : number * 10 + digit;
  }
  if (c == text) return false;
  *value = number;
  *end = c;
  return true;
}

}  // namespace

int openForReading(const char *path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  const int above = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  const int error = errno;
  close(fd);
  errno = error;
  return above;
}

long readDescriptor(void *context, char *into, size_t capacity) {
  const int fd = *static_cast<int *>(context);
  for (;;) {
    const ssize_t got = read(fd, into, capacity);
    if (got >= 0 || errno != EINTR) return static_cast<long>(got);
  }
}

bool readDecimalFile(const char *path, uintmax_t *value, int *error) {
  char text[32];
  const char *end = nullptr;
  return readWhole(path, text, sizeof text, error) >= 0 &&
         parseDecimal(text, value, &end);
}

bool readStatusKibibytes(const char *path, const char *field, uintmax_t *bytes,
                         int *error) {
  char text[kLongestProcFile];
  if (readWhole(path, text, sizeof text, error) < 0) return false;
  const size_t fieldSize = std::strlen(field);
  for (const char *line = text; *line != '\0';) {
    const char *next = std::strchr(line, '\n');
    if (std::strncmp(line, field, fieldSize) == 0 && line[fieldSize] == ':') {
      const char *c = line + fieldSize + 1;
      while (*c == ' ' || *c == '\t') ++c;
      uintmax_t kibibytes = 0;
      if (!parseDecimal(c, &kibibytes, &c) || std::strncmp(c, " kB", 3) != 0 ||
          (c[3] != '\n' && c[3] != '\0')) {
        return false;
      }
      *bytes = kibibytes > UINTMAX_MAX / 1024 ? UINTMAX_MAX : kibibytes * 1024;
      return true;
    }
    if (next == nullptr) break;
    line = next + 1;
  }
  return false;
}
