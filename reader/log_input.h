// log_input.h: each named log read from its file or pipe, through the
// decoder, into the reader, on the run's one pool of threads.
#ifndef TARQUELLON_READER_LOG_INPUT_H_
#define TARQUELLON_READER_LOG_INPUT_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "reader/log/log_reader.h"
#include "reader/log/threaded_lines.h"
#include "reader/output/standard_output.h"
#include "reader/sinks/report_sink.h"
#include "reader/time/log_time.h"

// The time on the system's clock at `at`, to the millisecond, in UTC, as
// --time=arrival stamps a pipe's lines: a whole second and its fraction,
// before 1970 too.
LogTime clockTime(std::chrono::system_clock::time_point at);

// The input loop of a run. A file's lines are read in blocks on the
// threads; so are a pipe's, each read's whole lines given to the reader
// before the next read, so that each row is shown once its report has
// come. Plain text of a file is read in place: where the decoder and the
// containers' lines pass it through (LogDecoder::passesThrough,
// ContainerLines::passesThrough: from where it was given, unchanged), it
// is read straight into the block the threads take (ThreadedLines::space)
// and, once the decoder has looked at it, taken there
// (ThreadedLines::filled); any other text is copied in (feed).
class LogInput {
 public:
  // threads: 1 reads every file line by line on this thread. asked: the
  // threads were asked for (--threads), and read a smaller file than
  // the default's do.
  LogInput(unsigned threads, StandardOutput *output, bool asked = false);
  ~LogInput();
  LogInput(const LogInput &) = delete;
  LogInput &operator=(const LogInput &) = delete;

  // Reads the file at path ("-": standard input) into reader as it comes,
  // telling files of it first. False with a line on standard error where
  // it cannot be read whole, or holds no report. byArrival: each line
  // timed as it comes (a pipe's alone).
  bool read(const std::string &path, bool byArrival, LogReader *reader,
            FileSink *files);

  // Called where the file is a pipe or a terminal, after each read's rows
  // are shown and after each quiet wait, for what is kept up to date live.
  void afterEachRead(std::function<void()> shown) {
    afterRead_ = std::move(shown);
  }

 private:
  struct File;  // the file being read, its decoder and where it stands

  // The file at path opened, or false with a line on standard error
  // (as where --time=arrival names a file, all there at once).
  bool open(File *file, const std::string &path);
  // Its reading begun: the reader and files told of it, and how it is
  // read chosen: line by line, or on the threads, a pipe's through its read
  // ahead, a file's plain text at its offsets.
  void begin(File *file, const std::string &path, FileSink *files);
  // The reads of a file: false once there is nothing more to read (its
  // end, a stop, a failure, said in file). Plain text past what the
  // decoder looks at, read at its offsets by the workers, a block each,
  // up to the size the file had when it was opened:
  bool readAtOffsets(File *file);
  // else the next read() of the file or of the pipe's read ahead, into the
  // threads' block where it is read in place, else through block_:
  bool readNext(File *file);
  // Where the next read() goes: the threads' block where plain text of a
  // file is read in place, else block_.
  char *readRoom(const File &file, size_t *room, bool *inPlace);
  // The file read to its end or to where it failed, and what failed said:
  // true where it was read whole and held a report.
  bool endFile(File *file, const std::string &path);
  // The decoded text of the file being read, to the reader.
  void take(const char *text, size_t size);

  unsigned threads_;
  uint64_t threadedFile_;  // the smallest file read on the threads
  StandardOutput *output_;
  std::function<void()> afterRead_;
  std::vector<char> block_;  // each read of what is not read in place
  // The threads, for every file of the run and the baseline's: started
  // with the first block sent to them.
  std::unique_ptr<ThreadedLines> lines_;
  // The file being read: its reader, whether on the threads, and the bytes
  // just read in place, until the decoder hands them on.
  LogReader *reader_ = nullptr;
  bool threaded_ = false;
  const char *inPlace_ = nullptr;
  size_t inPlaceSize_ = 0;
};

#endif  // TARQUELLON_READER_LOG_INPUT_H_
