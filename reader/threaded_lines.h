// threaded_lines.h: a log's text cut into blocks of whole lines, each told
// on a thread of its own, and given to a LogReader in the file's order.
#ifndef TARQUELLON_READER_THREADED_LINES_H_
#define TARQUELLON_READER_THREADED_LINES_H_

#include <cstddef>
#include <deque>
#include <future>
#include <memory>
#include <vector>

#include "reader/log_reader.h"

// In place of LogReader::feed for a file that is read as fast as it can be
// (not a pipe, whose reports are shown as they come): the reader gets the
// same lines, so the same reports and problems, in the same order, whatever
// the threads and the block size. At most `threads` blocks are told at
// once, so memory stays that of as many blocks.
class ThreadedLines {
 public:
  static constexpr size_t kBlockBytes = 1 << 20;

  ThreadedLines(LogReader *reader, unsigned threads,
                size_t blockBytes = kBlockBytes);
  ThreadedLines(const ThreadedLines &) = delete;
  ThreadedLines &operator=(const ThreadedLines &) = delete;

  // The text in pieces of any size.
  void feed(const char *data, size_t size);
  // The last line, even without its line end, and every block given to the
  // reader; before LogReader::endFile.
  void finish();

 private:
  void cutBlock();
  // Sends the block being filled to be told, its first size bytes; the
  // rest begins the next block.
  void send(size_t size);
  void takeOldest();
  std::unique_ptr<ClassifiedBlock> spareBlock();
  void reserve(ClassifiedBlock *block) const;

  LogReader *reader_;
  size_t threads_;
  size_t blockBytes_;
  // Blocks given back (declared before filling_, which is taken from them),
  // whose buffers the next blocks reuse: fresh memory for every block would
  // cost a page fault a page.
  std::vector<std::unique_ptr<ClassifiedBlock>> spare_;
  std::unique_ptr<ClassifiedBlock> filling_;  // its text: the lines so far
  // Dropping the rest of a line already kept to LogReader::kLongestLine.
  bool skipping_ = false;
  // The bytes at the front of filling_'s text known to hold no line end.
  size_t withoutLineEnd_ = 0;
  std::deque<std::future<std::unique_ptr<ClassifiedBlock>>> inFlight_;
};

#endif  // TARQUELLON_READER_THREADED_LINES_H_
