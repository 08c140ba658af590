// standard_output.h: the rows on standard output, in large writes.
#ifndef TARQUELLON_READER_OUTPUT_STANDARD_OUTPUT_H_
#define TARQUELLON_READER_OUTPUT_STANDARD_OUTPUT_H_

#include <cstddef>
#include <string>

// Standard output, in large blocks: the text is gathered in a buffer of its
// own and written with one fwrite each time the buffer fills, which stdio,
// unbuffered, hands on as one write(2). Where the rows are watched live,
// what each read of the input gave is shown before the next read. Once a
// write fails, lost() says so and nothing more is written. One for a run.
class StandardOutput {
 public:
  StandardOutput();
  StandardOutput(const StandardOutput &) = delete;
  StandardOutput &operator=(const StandardOutput &) = delete;

  void write(const std::string &text);
  // Everything written so far handed to the system; false once lost.
  bool flush();
  // A row may wait in the buffer only as long as the input is being read:
  // a flush for each read, not for each row, which would be a write(2)
  // for each report of a log that arrives in large blocks.
  void setLive(bool live) { live_ = live; }
  void readDone() {
    if (live_) flush();
  }
  bool lost() const { return lost_; }
  // The system's error number for the write that failed.
  int error() const { return error_; }

 private:
  bool drain();
  void lose();

  static constexpr size_t kBufferBytes = 1 << 18;
  static char buffer_[kBufferBytes];
  size_t used_ = 0;
  bool live_ = false;
  bool lost_ = false;
  int error_ = 0;
};

#endif  // TARQUELLON_READER_OUTPUT_STANDARD_OUTPUT_H_
