// standard_output.cc: a buffer of its own and pieces held where they lie,
// written out together.
#include "reader/output/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

// Gathers output as a list of pieces, some copied into one static buffer and some left where the
// caller holds them, and passes the list to writePieces in order when the buffer or the list fills
// or a caller drains it. A piece that starts where the last one ends extends it, so a run of small
// writes takes one entry. Once a write fails, later text is dropped.
char StandardOutput::buffer_[kBufferBytes];

StandardOutput::StandardOutput() { std::setvbuf(stdout, nullptr, _IONBF, 0); }

void StandardOutput::write(const std::string &text) {
  const char *data = text.data();
  size_t size = text.size();
  while (size > 0 && !lost_) {
    char *const at = buffer_ + used_;
    if (used_ == kBufferBytes || (pieces_ == kMostPieces && !followsOn(at))) {
      drain();
      // used_ is 0 again, so the place to copy to has to be taken afresh.
      continue;
    }
    const size_t room = kBufferBytes - used_;
    const size_t take = size < room ? size : room;
    std::memcpy(at, data, take);
    used_ += take;
    add(at, take);
    data += take;
    size -= take;
  }
}

void StandardOutput::writeHeld(const char *data, size_t size) {
  if (lost_ || size == 0) return;
  if (pieces_ == kMostPieces && !followsOn(data) && !drain()) return;
  add(data, size);
}

void StandardOutput::add(const char *data, size_t size) {
  if (followsOn(data)) {
    piece_[pieces_ - 1].size += size;
  } else {
    piece_[pieces_++] = {data, size};
  }
}

bool StandardOutput::flush() {
  if (drain() && std::fflush(stdout) != 0) {
    lost_ = true;
    error_ = errno;
  }
  return !lost_;
}

bool StandardOutput::drain() {
  if (!lost_ && pieces_ > 0 && !writePieces(piece_, pieces_, &error_)) {
    lost_ = true;
  }
  pieces_ = 0;
  used_ = 0;
  return !lost_;
}
