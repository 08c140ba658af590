// standard_output.cc: a buffer of its own, emptied by fwrite to unbuffered
// stdio.
#include "reader/output/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

char StandardOutput::buffer_[kBufferBytes];

StandardOutput::StandardOutput() { std::setvbuf(stdout, nullptr, _IONBF, 0); }

void StandardOutput::write(const std::string &text) {
  if (lost_) return;
  const char *data = text.data();
  size_t size = text.size();
  while (size > kBufferBytes - used_) {
    const size_t room = kBufferBytes - used_;
    std::memcpy(buffer_ + used_, data, room);
    used_ += room;
    data += room;
    size -= room;
    if (!drain()) return;
  }
  std::memcpy(buffer_ + used_, data, size);
  used_ += size;
}

bool StandardOutput::flush() {
  if (!lost_ && drain() && std::fflush(stdout) != 0) lose();
  return !lost_;
}

bool StandardOutput::drain() {
  if (used_ > 0 && std::fwrite(buffer_, 1, used_, stdout) != used_) lose();
  used_ = 0;
  return !lost_;
}

void StandardOutput::lose() {
  lost_ = true;
  error_ = errno;
}
