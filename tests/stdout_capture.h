// stdout_capture.h: sends standard output to a file for the length of a test.
#ifndef TARQUELLON_TESTS_STDOUT_CAPTURE_H_
#define TARQUELLON_TESTS_STDOUT_CAPTURE_H_

#include <cstddef>
#include <ios>
#include <string>

// While it lives, everything written to standard output, by printf or to
// descriptor 1, goes to a file of the test's instead.
class StdoutCapture {
 public:
  StdoutCapture();
  ~StdoutCapture();
  StdoutCapture(const StdoutCapture &) = delete;
  StdoutCapture &operator=(const StdoutCapture &) = delete;

  // How many bytes have been written so far.
  size_t bytesSoFar();
  // Ends the capture and answers what was written, read as text.
  std::string finish();
  // Ends the capture and answers the bytes written, as they are.
  std::string finishBytes();

 private:
  std::string path_;
  int savedStdout_ = -1;
  int captureFd_ = -1;
  bool finished_ = false;

  std::string end(std::ios::openmode mode);
};

// The report printed by fn, captured.
template <typename Fn>
std::string captureStdout(Fn fn) {
  StdoutCapture capture;
  fn();
  return capture.finish();
}

#endif  // TARQUELLON_TESTS_STDOUT_CAPTURE_H_
