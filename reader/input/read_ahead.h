// read_ahead.h: a pipe read on a thread of its own, one read ahead of the
// reading of its lines.
#ifndef TARQUELLON_READER_INPUT_READ_AHEAD_H_
#define TARQUELLON_READER_INPUT_READ_AHEAD_H_

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "reader/input/byte_source.h"

// A pipe read on a thread of its own, into one buffer while what the read
// before gave, in the other, is read into lines: each read is still given
// whole and in order, and its rows are shown without waiting for the next
// read, while the copy out of the pipe is done beside the reading of lines.
class ReadAhead {
 public:
  ReadAhead(ByteSource *source, size_t bytes);
  ~ReadAhead();
  ReadAhead(const ReadAhead &) = delete;
  ReadAhead &operator=(const ReadAhead &) = delete;

  // As ByteSource::read: the next read's bytes, in *text until the next
  // call, waiting at most idleMilliseconds (negative: no limit) for them.
  ReadResult next(int idleMilliseconds, const char **text, size_t *got,
                  std::string *error);
  // When the read that next() gave last came.
  std::chrono::system_clock::time_point arrival() const {
    return slots_[head_].at;
  }
  // Whether the read after the one given is there already, with at least
  // `bytes` of text: the writer is that far ahead of the reader.
  bool backlogged(size_t bytes);

 private:
  // How often a quiet pipe's thread looks whether it is to stop.
  static constexpr int kStopLook = 50;

  struct Slot {
    std::vector<char> buffer;
    size_t got = 0;
    ReadResult result = ReadResult::data;
    std::string error;
    std::chrono::system_clock::time_point at;
  };

  void run();

  ByteSource *source_;
  Slot slots_[2];
  size_t head_ = 0;     // the slot read into first of those filled
  size_t filled_ = 0;   // the slots read into and not given back
  bool taken_ = false;  // the head slot is with the caller
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
};

#endif  // TARQUELLON_READER_INPUT_READ_AHEAD_H_
