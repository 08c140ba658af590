// standard_input_pipe.h: standard input made a pipe for the length of a
// test, its writing end the test's.
#ifndef TARQUELLON_TESTS_STANDARD_INPUT_PIPE_H_
#define TARQUELLON_TESTS_STANDARD_INPUT_PIPE_H_

#include <cstdint>
#include <string>

// While it lives, standard input (descriptor 0, and on Windows the
// process's standard input handle) is the reading end of a new pipe.
class StandardInputPipe {
 public:
  StandardInputPipe();
  ~StandardInputPipe();
  StandardInputPipe(const StandardInputPipe &) = delete;
  StandardInputPipe &operator=(const StandardInputPipe &) = delete;

  // Writes bytes into the pipe, all of them; false where it cannot.
  bool write(const std::string &bytes);
  // Closes the writing end: the reader comes to the pipe's end.
  void closeWriter();

 private:
  bool made_ = false;
  intptr_t saved_ = -1;   // standard input before, the system's own
  intptr_t writer_ = -1;  // the pipe's writing end
};

#endif  // TARQUELLON_TESTS_STANDARD_INPUT_PIPE_H_
