// proc_files_linux.cc: reads small /proc files whole into a stack buffer,
// through descriptors kept open from one report to the next.
#include "survey/proc_files_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// A descriptor opened on path, and what it was opened on: the file, and
// for a file of this process's own (/proc/self/...), the process, since a
// child forked after the open would read its parent's.
struct KeptFile {
  char path[128];
  int fd;
  dev_t device;
  ino_t inode;
  pid_t process;  // 0 where the file is the same to every process
};

// statfs's f_type of procfs, whose files the kernel makes anew at each read
// from offset 0. Only those are kept: an emulator's /proc/self/maps is a
// copy it wrote when the file was opened (qemu-user's), and a file
// elsewhere may be replaced whole.
constexpr long kProcFilesystem = 0x9fa0;

bool isOnProcfs(int fd) {
  struct statfs filesystem {};
  return fstatfs(fd, &filesystem) == 0 &&
         static_cast<long>(filesystem.f_type) == kProcFilesystem;
}

// Opening a file under /proc costs a path walk several times the read;
// a report reads a handful of them. Where all are taken, the oldest goes.
constexpr size_t kKeptFiles = 8;
KeptFile keptFiles[kKeptFiles];
size_t nextEvicted = 0;

bool isOwnProcessFile(const char *path) {
  return std::strncmp(path, "/proc/self/", 11) == 0;
}

// Whether kept's descriptor is still the one it opened: the host may have
// closed it and opened another file on its number, and a file deleted or
// renamed over at path is no longer the one path names.
bool stillOpenOn(const KeptFile &kept) {
  struct stat now {};
  return kept.fd >= 0 && fstat(kept.fd, &now) == 0 &&
         now.st_dev == kept.device && now.st_ino == kept.inode &&
         now.st_nlink != 0;
}

// Forgets kept's descriptor, closing it only where it is still ours.
void forget(KeptFile *kept) {
  if (kept->path[0] != '\0' && stillOpenOn(*kept)) close(kept->fd);
  kept->fd = -1;
  kept->path[0] = '\0';
}

KeptFile *keptFileFor(const char *path) {
  for (KeptFile &kept : keptFiles) {
    if (kept.path[0] != '\0' && std::strcmp(kept.path, path) == 0) {
      return &kept;
    }
  }
  return nullptr;
}

// The descriptor kept on path, opened again where it is no longer right;
// -1 with errno where the file cannot be opened. A file that is missing
// is looked for again at the next read: it may appear.
int keptDescriptor(const char *path) {
  KeptFile *kept = keptFileFor(path);
  const pid_t process = isOwnProcessFile(path) ? getpid() : 0;
  if (kept != nullptr) {
    if (kept->process == process && stillOpenOn(*kept)) return kept->fd;
    forget(kept);
  }
  const int fd = openForReading(path);
  if (fd < 0) return -1;
  struct stat opened {};
  if (std::strlen(path) >= sizeof kept->path || !isOnProcfs(fd) ||
      fstat(fd, &opened) != 0) {
    return fd;  // read once, then closed by the caller
  }
  kept = &keptFiles[nextEvicted];
  nextEvicted = (nextEvicted + 1) % kKeptFiles;
  forget(kept);
  std::strcpy(kept->path, path);
  kept->fd = fd;
  kept->device = opened.st_dev;
  kept->inode = opened.st_ino;
  kept->process = process;
  return fd;
}

bool isKept(int fd) {
  for (const KeptFile &kept : keptFiles) {
    if (kept.path[0] != '\0' && kept.fd == fd) return true;
  }
  return false;
}

// The most of a file that is read: /proc/self/status is under 2 KiB, and
// /proc/meminfo has its commit lines in its first 2 KiB.
constexpr size_t kLongestProcFile = 4096;

// Reads the file at path into text, NUL-terminated, up to its end or, where
// toLine, the end of its first line (a /proc/sys file is one line, and the
// read that would answer its end is saved); the bytes read, or -1 with the
// errno in *error (where given).
long readWhole(const char *path, char *text, size_t size, bool toLine,
               int *error) {
  KeptReading reading{-1, 0};
  const bool opened = startKeptReading(path, &reading);
  long step = 0;
  size_t got = 0;
  if (opened) {
    while (got + 1 < size &&
           (step = readKept(&reading, text + got, size - 1 - got)) > 0) {
      const char *start = text + got;
      got += static_cast<size_t>(step);
      if (toLine && std::memchr(start, '\n', static_cast<size_t>(step))) {
        break;
      }
    }
  }
  const int failure = errno;
  endKeptReading(&reading);
  if (!opened || step < 0) {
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

bool startKeptReading(const char *path, KeptReading *reading) {
  reading->fd = keptDescriptor(path);
  reading->offset = 0;
  return reading->fd >= 0;
}

long readKept(void *context, char *into, size_t capacity) {
  auto *reading = static_cast<KeptReading *>(context);
  for (;;) {
    const ssize_t got = pread(reading->fd, into, capacity, reading->offset);
    if (got > 0) reading->offset += got;
    if (got >= 0 || errno != EINTR) return static_cast<long>(got);
  }
}

void endKeptReading(KeptReading *reading) {
  if (reading->fd >= 0 && !isKept(reading->fd)) {
    const int error = errno;
    close(reading->fd);
    errno = error;
  }
  reading->fd = -1;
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
  return readWhole(path, text, sizeof text, true, error) >= 0 &&
         parseDecimal(text, value, &end);
}

bool readStatusKibibytes(const char *path, const char *field, uintmax_t *bytes,
                         int *error) {
  char text[kLongestProcFile];
  if (readWhole(path, text, sizeof text, false, error) < 0) return false;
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
