// standard_output.h: the rows on standard output, in large writes.
#ifndef TARQUELLON_READER_OUTPUT_STANDARD_OUTPUT_H_
#define TARQUELLON_READER_OUTPUT_STANDARD_OUTPUT_H_

#include <cstddef>
#include <string>

// Standard output, in large writes: text is copied into a buffer of its
// own, or, where it stays where it lies until release() (the rows of a
// block written on the threads), taken as it lies; what is pending goes out
// in one gathering write each time the buffer or the list of pieces fills,
// and at each release(). Where the rows are watched live, what each read
// of the input gave is shown before the next read. Once a write fails,
// lost() says so and nothing more is written. One for a run.
class StandardOutput {
 public:
  StandardOutput();
  StandardOutput(const StandardOutput &) = delete;
  StandardOutput &operator=(const StandardOutput &) = delete;

  void write(const std::string &text);
  // Text that stays as it is where it lies until the next release() or
  // flush(): written without a copy.
  void writeHeld(const char *data, size_t size);
  // The text held may change from here on: what is pending is written.
  void release() { drain(); }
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

  // A stretch of text pending, in the buffer or held where it lies.
  struct Piece {
    const char *data;
    size_t size;
  };
  static constexpr size_t kMostPieces = 64;

 private:
  bool drain();
  // The piece after those pending; one with the last where it follows on.
  void add(const char *data, size_t size);
  bool followsOn(const char *data) const {
    return pieces_ > 0 &&
           piece_[pieces_ - 1].data + piece_[pieces_ - 1].size == data;
  }

  static constexpr size_t kBufferBytes = 1 << 18;
  static char buffer_[kBufferBytes];
  size_t used_ = 0;
  Piece piece_[kMostPieces] = {};
  size_t pieces_ = 0;
  bool live_ = false;
  bool lost_ = false;
  int error_ = 0;
};

// The pieces written to standard output whole, in their order, on to the
// end of each write cut short or interrupted; false with the system's
// error number in *error. The pieces may be changed on the way.
bool writePieces(StandardOutput::Piece *pieces, size_t count, int *error);

#endif  // TARQUELLON_READER_OUTPUT_STANDARD_OUTPUT_H_
