// threaded_lines.h: a log's text cut into blocks of whole lines, each told
// on a thread of its own, and given to a LogReader in the file's order.
#ifndef TARQUELLON_READER_THREADED_LINES_H_
#define TARQUELLON_READER_THREADED_LINES_H_

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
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
  ~ThreadedLines();
  ThreadedLines(const ThreadedLines &) = delete;
  ThreadedLines &operator=(const ThreadedLines &) = delete;

  // The text in pieces of any size.
  void feed(const char *data, size_t size);
  // The last line, even without its line end, and every block given to the
  // reader; before LogReader::endFile.
  void finish();

 private:
  // A block sent to be told, and whether a worker has told it.
  struct Job {
    std::unique_ptr<ClassifiedBlock> block;
    bool told = false;
    std::exception_ptr failure;  // what telling it threw, if anything
  };

  void work();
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
  // The blocks sent, oldest first, and those no worker has taken yet. The
  // workers are started with the first block and live as long as this
  // object: a thread for each block would cost a thread's start each
  // (and qemu-user 7 is seen to hang on such churn).
  std::deque<std::unique_ptr<Job>> inFlight_;
  std::deque<Job *> waiting_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable jobReady_;
  std::condition_variable jobTold_;
  bool stopping_ = false;
};

#endif  // TARQUELLON_READER_THREADED_LINES_H_
