// standard_input_pipe_linux.cc: pipe() and dup2() onto descriptor 0.
#include <fcntl.h>
#include <unistd.h>

#include "gtest/gtest.h"
#include "tests/standard_input_pipe.h"

// Swaps descriptor 0 for a pipe's reading end until destruction; dup2 drops O_CLOEXEC on that
// copy, so an exec'd program inherits the reader but not writer_.
StandardInputPipe::StandardInputPipe() {
  int ends[2] = {-1, -1};
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "cannot make a pipe";
    return;
  }
  saved_ = ::dup(STDIN_FILENO);
  ::dup2(ends[0], STDIN_FILENO);
  ::close(ends[0]);
  writer_ = ends[1];
  made_ = true;
}

StandardInputPipe::~StandardInputPipe() {
  closeWriter();
  if (made_) {
    ::dup2(static_cast<int>(saved_), STDIN_FILENO);
    ::close(static_cast<int>(saved_));
  }
}

bool StandardInputPipe::write(const std::string &bytes) {
  size_t done = 0;
  // After 4 of 10 bytes go in, the next call offers the other 6.
  while (writer_ >= 0 && done < bytes.size()) {
    const ssize_t wrote = ::write(static_cast<int>(writer_),
                                  bytes.data() + done, bytes.size() - done);
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return writer_ >= 0;
}

void StandardInputPipe::closeWriter() {
  if (writer_ >= 0) ::close(static_cast<int>(writer_));
  // The destructor calls this again, and -1 keeps it from closing twice.
  writer_ = -1;
}
