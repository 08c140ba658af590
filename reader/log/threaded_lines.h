// threaded_lines.h: a log's text cut into blocks of whole lines, each read
// on a thread of its own, and given to a LogReader in the file's order.
#ifndef TARQUELLON_READER_LOG_THREADED_LINES_H_
#define TARQUELLON_READER_LOG_THREADED_LINES_H_

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "reader/log/log_reader.h"

// A regular file's bytes at any offset, read on any thread, several at
// once.
class PositionedText {
 public:
  virtual ~PositionedText() = default;
  // Up to size bytes from offset on into buffer, *got of them: fewer only
  // at the file's end. False with the system's reason in *error.
  virtual bool readAt(uint64_t offset, char *buffer, size_t size, size_t *got,
                      std::string *error) const = 0;
};

// In place of LogReader::feed, for a file read as fast as it can be and
// for a pipe whose rows are shown as each read of it comes (catchUp): the
// reader's sink gets the same reports and problems, in the same order,
// whatever the threads and the block size. Each block is read in two steps on
// the threads: its lines classified (classifyBlock), and, once every block
// before it has had its lines classified, and so the lines and reports
// before it are known,
// the reports that begin in it, with what the sink works out of each alone
// (assembleBlock). Both steps of a block are taken on the worker that began
// it, into containers that stay with that worker: the reading thread only
// reads what they hold once done (a block's lines read back on another
// core cost two to three times as much). At most kBlocksPerThread blocks a
// thread are in flight at once, so memory stays that of as many blocks.
class ThreadedLines {
 public:
  static constexpr size_t kBlockBytes = 1 << 18;
  // Two: while the oldest block's reports are read, the workers that are
  // done with theirs tell the next blocks' lines rather than wait for the
  // reading thread to take it back (with one a thread, a fifth slower).
  static constexpr size_t kBlocksPerThread = 2;

  // One for every file of a run, the baseline's too: its threads are
  // started once, with the first block sent to them, and live as long as
  // it does.
  ThreadedLines(LogReader *reader, unsigned threads,
                size_t blockBytes = kBlockBytes);
  ~ThreadedLines();
  ThreadedLines(const ThreadedLines &) = delete;
  ThreadedLines &operator=(const ThreadedLines &) = delete;

  // The file that reader has begun (LogReader::beginFile), after the file
  // before is finished, to be cut in blocks of blockBytes and given to
  // reader: the run's files' reader, or the baseline's.
  void beginFile(LogReader *reader, size_t blockBytes);
  // The text in pieces of any size, copied into the blocks.
  void feed(const char *data, size_t size);
  // The text read in place, without a copy: space() is where the next
  // bytes of text may be written, with room for *room of them (0: none
  // now, feed() them instead); filled(size) takes the first size <= *room
  // bytes written there as feed() would take them. Nothing else may be
  // called between the two.
  char *space(size_t *room);
  void filled(size_t size);
  // The text of source from offset `from` to at most `to`, taken as feed()
  // would take it, each block read by the worker that reads its lines:
  // this thread reads only a block's last bytes, to find its last line
  // end. Returns how far it was taken: the end of the last whole block
  // that fits before `to` (the rest is for feed(), or a later call). A
  // read that fails leaves its block short and is named by readError().
  uint64_t readFrom(const PositionedText &source, uint64_t from, uint64_t to);
  // Why a read of readFrom() failed, once its block was given to the
  // reader; "" where none did. Until the next beginFile().
  const std::string &readError() const { return readError_; }
  // Every whole line fed so far given to the reader, read on the threads
  // as ever; a line without its end yet waits for the rest. For a pipe
  // whose rows are shown as each read of it comes.
  void catchUp();
  // The last line, even without its line end, and every block given to the
  // reader; before LogReader::endFile. Here and in catchUp(), text of less
  // than a block with none in flight (a small file, a pipe's short read)
  // is read line by line on this thread, as with one thread, without
  // waking the others.
  void finish();
  // Called on this thread each time the reader has had a block's reports,
  // before the block's buffers are taken again: what the sink holds of
  // them (the rows written ahead) is to be let go of.
  void afterEachBlock(std::function<void()> given) {
    blockGiven_ = std::move(given);
  }
  // Waits until no worker reads or reads in any block in flight, and drops
  // them and the block being filled, none given to the reader: for a file
  // given up (its output lost, or after what a worker threw), before its
  // source is closed. What a worker's step throws (an allocation that
  // failed) is thrown here on the reading thread by the call that comes
  // to its block (readFrom, catchUp, finish, feed).
  void abandon();

 private:
  // A block sent to the workers, and how far they have read it.
  struct Job {
    // The block as sent, its text; and, once a worker takes it, that
    // worker's own block, the text moved or read into it, classified and
    // assembled there.
    std::unique_ptr<ClassifiedBlock> sent;
    std::unique_ptr<ClassifiedBlock> block;
    size_t worker = 0;  // the one that took it
    bool classified = false;
    bool based = false;  // the lines and reports before it are known
    uint64_t firstLine = 0;
    uint64_t firstReport = 0;  // begun before its first opening line
    ReportState state = ReportState::none;  // the reader's before it
    bool done = false;                      // assembled, or failed
    std::exception_ptr failure;  // what reading it threw, if anything
    // Where the worker reads the block's text after what it holds: null
    // where it holds it all.
    const PositionedText *source = nullptr;
    uint64_t offset = 0;
    size_t size = 0;
    std::string readError;
    // What the worker reserves its own block for, and its sink.
    size_t reserveBytes = 0;
    LogSink *sink = nullptr;
  };

  // A worker: the blocks it has classified, to be assembled there once
  // based, and its own blocks, given back once the reader has had them.
  struct Worker {
    std::condition_variable ready;
    bool sleeping = false;
    std::deque<Job *> assembling;
    std::vector<std::unique_ptr<ClassifiedBlock>> spare;
  };

  void work(size_t index);
  // A block of the worker's own for the job it takes (another's spare
  // where it has none, a new one where none has any); with the lock held.
  std::unique_ptr<ClassifiedBlock> ownBlock(size_t worker);
  // The text sent moved into the worker's own block, or, where the worker
  // reads the block, the little sent copied there and the rest read.
  static void adopt(Job *job);
  // Wakes one sleeping worker, if any; with the lock held.
  void wakeOne();
  // The job's blocks back to their spares, once the reader has had them.
  void giveBack(Job *job);
  // Gives the blocks whose lines before them are now known their first
  // line and report, and sends them to be assembled; with the lock held.
  void release();
  void cutBlock();
  // Sends the whole lines of the block being filled to the workers; the
  // line without its end yet begins the next block.
  void sendWholeLines(bool mayReadHere);
  // Sends the block being filled to the workers, its first size bytes; the
  // rest begins the next block. mayReadHere: read on this thread where
  // it is less than a block and none is in flight.
  void send(size_t size, bool mayReadHere);
  // Sends the block being filled, with source's size bytes from offset on
  // after it, read by its worker; the next block begins empty.
  void sendAt(const PositionedText &source, uint64_t offset, size_t size);
  // Takes back the oldest blocks until fewer than kBlocksPerThread a
  // thread are in flight.
  void waitForRoom();
  void dispatch(std::unique_ptr<Job> job);
  // The worker's read of a block's text at its offset.
  static void readBlock(Job *job);
  // source's size bytes from offset on, fed here, as feed() takes them.
  void copyFrom(const PositionedText &source, uint64_t offset, size_t size);
  // Cuts the block being filled where it is full.
  void afterFill();
  // The block being filled, its first size bytes; the rest begins the next.
  std::unique_ptr<ClassifiedBlock> cut(size_t size);
  void takeOldest();
  // The cut line's bytes data[0, size) after those kept: its last ones.
  void keepLast(const char *data, size_t size);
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
  // Keeping the last bytes of a line already cut to its ends (keepEnds),
  // which is all of filling_'s text.
  bool cutting_ = false;
  // The bytes at the front of filling_'s text known to hold no line end.
  size_t withoutLineEnd_ = 0;
  // The blocks sent, oldest first, and those no worker has taken yet. The
  // workers are started with the first block and live as long as this
  // object: a thread for each block, or each file, would cost a thread's
  // start each (and qemu-user 7 is seen to hang on such churn).
  std::deque<std::unique_ptr<Job>> inFlight_;
  std::deque<Job *> waiting_;  // to be classified
  // The workers' own, beside their threads; and those asleep, the latest
  // last (woken first, its caches the warmest).
  std::vector<std::unique_ptr<Worker>> crew_;
  std::vector<size_t> idle_;
  // The file, and the lines, reports and the reader's state before the
  // next block to be based.
  std::string file_;
  uint64_t nextLine_;
  uint64_t nextReport_;
  ReportState nextState_;
  std::string readError_;
  std::vector<char> look_;  // a block's last bytes, read by readFrom()
  std::function<void()> blockGiven_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable jobDone_;
  bool stopping_ = false;
  size_t busy_ = 0;          // the workers reading or assembling a block
  bool abandoning_ = false;  // abandon() waits for them
};

#endif  // TARQUELLON_READER_LOG_THREADED_LINES_H_
