// standard_output_windows.cc: the pieces written one after another through
// unbuffered stdio, which has no gathering write.
#include <cerrno>
#include <cstdio>

#include "reader/output/standard_output.h"

bool writePieces(StandardOutput::Piece *pieces, size_t count, int *error) {
  for (size_t i = 0; i < count; ++i) {
    if (std::fwrite(pieces[i].data, 1, pieces[i].size, stdout) !=
        pieces[i].size) {
      *error = errno;
      return false;
    }
  }
  return true;
}
