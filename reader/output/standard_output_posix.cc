// standard_output_posix.cc: the pieces written with writev(2).
#include <limits.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

#include "reader/output/standard_output.h"

bool writePieces(StandardOutput::Piece *pieces, size_t count, int *error) {
  constexpr size_t kAtOnce = StandardOutput::kMostPieces < IOV_MAX
                                 ? StandardOutput::kMostPieces
                                 : IOV_MAX;
  iovec gathered[kAtOnce];
  while (count > 0) {
    const size_t taken = count < kAtOnce ? count : kAtOnce;
    for (size_t i = 0; i < taken; ++i) {
      gathered[i].iov_base = const_cast<char *>(pieces[i].data);
      gathered[i].iov_len = pieces[i].size;
    }
    const ssize_t wrote =
        ::writev(STDOUT_FILENO, gathered, static_cast<int>(taken));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      // A write that takes nothing and names no error: as a full device.
      *error = wrote == 0 ? ENOSPC : errno;
      return false;
    }
    // On from where the write stopped, within a piece or after it.
    auto left = static_cast<size_t>(wrote);
    while (count > 0 && left >= pieces->size) {
      left -= pieces->size;
      ++pieces;
      --count;
    }
    if (count > 0) {
      pieces->data += left;
      pieces->size -= left;
    }
  }
  return true;
}
