// output_file_posix.cc: links followed with readlink(2), a temporary
// opened O_EXCL beside the file, fsync and rename(2).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "reader/output/output_file.h"
#include "reader/output/output_temporaries.h"

namespace {

// The temporary's descriptor and name, or -1 with errno.
int openTemporary(const std::string &path, std::string *temporary) {
  // Tries the suffixes -0 to -99 in turn, so a name left behind by an earlier process with the
  // same id costs one attempt and its file is not touched.
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    *temporary = path + ".tmp-" + std::to_string(::getpid()) + "-" +
                 std::to_string(attempt);
    const int fd = ::open(temporary->c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a taken name leads to the next number, since a missing folder or a denied permission
    // would fail alike for each. When all hundred are taken, errno is still EEXIST for open to
    // report.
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
      // A write of 0 bytes sets no errno, and commit takes its reason from there.
      if (wrote == 0) errno = ENOSPC;
      return false;
    }
    // A write may take only part: of 10 bytes with 4 taken, the next call starts at the fifth with
    // 6 left.
    at += wrote;
    left -= static_cast<size_t>(wrote);
  }
  return true;
}

}  // namespace

PathKind pathKindOf(const std::string &path) {
  struct stat status {};
  // stat follows links, so a link to a regular file is regular, while a dangling link, like any
  // other failure of stat, answers none.
  if (::stat(path.c_str(), &status) != 0) return PathKind::none;
  return S_ISREG(status.st_mode) ? PathKind::regular : PathKind::other;
}

bool followLinks(const std::string &path, std::string *target,
                 std::string *error) {
  std::string at = path;
  // As many links as the system itself follows in one path.
  for (int hop = 0; hop <= 40; ++hop) {
    struct stat status {};
    // A name that lstat cannot find ends the walk as a success, because the output need not exist
    // yet.
    if (::lstat(at.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      *target = at;
      return true;
    }
    char link[PATH_MAX];
    const ssize_t size = ::readlink(at.c_str(), link, sizeof link);
    // readlink cuts a long link without saying so, so a result that fills the buffer is refused as
    // possibly cut.
    if (size < 0 || static_cast<size_t>(size) >= sizeof link) {
      *error = std::strerror(size < 0 ? errno : ENAMETOOLONG);
      return false;
    }
    std::string next(link, static_cast<size_t>(size));
    // A relative link is read from the link's own folder.
    const size_t slash = at.rfind('/');
    if (next[0] != '/' && slash != std::string::npos) {
      next = at.substr(0, slash + 1) + next;
    }
    at = next;
  }
  *error = std::strerror(ELOOP);
  return false;
}

void splitPath(const std::string &path, std::string *folder,
               std::string *name) {
  // "out/map.svg" gives "out" and "map.svg", "/map.svg" gives "/", and a bare "map.svg" gives ".".
  const size_t slash = path.rfind('/');
  *name = slash == std::string::npos ? path : path.substr(slash + 1);
  *folder = slash == std::string::npos ? "."
            : slash == 0               ? "/"
                                       : path.substr(0, slash);
}

void removeFileAtOnce(const char *name) { ::unlink(name); }

bool OutputFile::open(const std::string &path, std::string *error) {
  discard();
  // The temporary is made beside the resolved file, so the rename in commit replaces that file and
  // leaves the link standing.
  if (!followLinks(path, &target_, error)) return false;
  const int fd = openTemporary(target_, &temporary_);
  if (fd < 0) {
    *error = std::strerror(errno);
    return false;
  }
  handle_ = fd;
  slot_ = rememberTemporary(temporary_);
  return true;
}

bool OutputFile::commit(const std::string &text, std::string *error) {
  if (handle_ == -1) {
    *error = std::strerror(EBADF);
    return false;
  }
  const int fd = static_cast<int>(handle_);
  struct stat existing {};
  // The bytes are flushed before the rename, so the name is not given to text that the disk has
  // yet to take.
  bool written = writeAll(fd, text) && ::fsync(fd) == 0;
  if (written && ::stat(target_.c_str(), &existing) == 0) {
    // The temporary was made with 0666 less the umask, so replacing a 0600 file would otherwise
    // widen its permissions.
    written = ::fchmod(fd, existing.st_mode & 07777) == 0;
  }
  // Saved now, because close and unlink below may change errno.
  int reason = written ? 0 : errno;
  handle_ = -1;
  if (::close(fd) != 0 && written) {
    written = false;
    reason = errno;
  }
  if (written && ::rename(temporary_.c_str(), target_.c_str()) != 0) {
    written = false;
    reason = errno;
  }
  if (!written) {
    ::unlink(temporary_.c_str());
    *error = std::strerror(reason);
  }
  // Forgotten only once the temporary has been renamed or unlinked, so it stays on record for as
  // long as its name may exist.
  forgetTemporary(slot_);
  slot_ = -1;
  return written;
}

void OutputFile::discard() {
  if (handle_ == -1) return;
  ::close(static_cast<int>(handle_));
  handle_ = -1;
  ::unlink(temporary_.c_str());
  forgetTemporary(slot_);
  slot_ = -1;
}
