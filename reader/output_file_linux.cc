// output_file_linux.cc: a temporary opened O_EXCL beside the file, fsync
// and rename(2).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "reader/output_file.h"

namespace {

// The temporary's descriptor and name, or -1 with errno.
int openTemporary(const std::string &path, std::string *temporary) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    *temporary = path + ".tmp-" + std::to_string(::getpid()) + "-" +
                 std::to_string(attempt);
    const int fd = ::open(temporary->c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a taken name leads to the next number; any other error ends the search at once with its
    // errno. If all 100 names are taken, errno is left as EEXIST.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool writeAll(int fd, const std::string &text) {
  const char *at = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t wrote = ::write(fd, at, left);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      // A write of 0 bytes sets no errno, and the caller reports errno.
      if (wrote == 0) errno = ENOSPC;
      return false;
    }
    at += wrote;
    left -= static_cast<size_t>(wrote);
  }
  return true;
}

}  // namespace

PathKind pathKindOf(const std::string &path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return PathKind::none;
  return S_ISREG(status.st_mode) ? PathKind::regular : PathKind::other;
}

bool writeFileWhole(const std::string &path, const std::string &text,
                    std::string *error) {
  std::string temporary;
  const int fd = openTemporary(path, &temporary);
  if (fd < 0) {
    *error = std::strerror(errno);
    return false;
  }
  struct stat existing {};
  // Synced before the rename, so that path does not come to name a file whose text is not yet on
  // the disk.
  bool written = writeAll(fd, text) && ::fsync(fd) == 0;
  if (written && ::stat(path.c_str(), &existing) == 0) {
    // Set while the temporary still has its own name, so the file appears at path with the old
    // permissions already in place.
    written = ::fchmod(fd, existing.st_mode & 07777) == 0;
  }
  // Saved here because close() and unlink() may overwrite errno; a failed close gives the reason
  // only if nothing failed earlier.
  int reason = written ? 0 : errno;
  if (::close(fd) != 0 && written) {
    written = false;
    reason = errno;
  }
  if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
    written = false;
    reason = errno;
  }
  if (!written) {
    ::unlink(temporary.c_str());
    *error = std::strerror(reason);
  }
  return written;
}
