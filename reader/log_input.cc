// log_input.cc: the loop of reads, idle waits and the pipe's read ahead.
#include "reader/log_input.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "reader/input/byte_source.h"
#include "reader/input/container_lines.h"
#include "reader/input/log_decoder.h"
#include "reader/input/read_ahead.h"

namespace {

constexpr size_t kBlock = 1 << 20;
// The blocks a pipe's reads are cut in: a read of a full pipe (as large
// as kBlock where the system lets it grow) is cut into enough of them to
// keep the threads busy until its rows are shown.
constexpr size_t kPipeBlock = 1 << 17;
// The smallest file read on the threads by default: below it they may
// cost more time than they spare, as each of them runs at well under the
// speed of one thread alone (docs/benchmark.md). On 8 threads beside one,
// at a load of 8, the module's own 7.4 MB log took 1.22 times as long,
// 8.6 MB 0.97, 17 MB 0.64, 34 MB 0.49; on 15 threads at a load of 13, 17
// MB 0.98 and 34 MB 0.66: the cut leaves room for a busier machine.
constexpr uint64_t kThreadedFile = 32 << 20;
// The smallest file read on threads asked for (--threads): a file's worth
// of blocks to share; below it the threads take longer to wake than they
// spare (files of 1.2 MB took a quarter longer on 8 threads than on one at
// a load of 20, of 2.4 MB as long).
constexpr uint64_t kThreadedFileAsked = 2 << 20;
// How long a pipe may stay quiet before a report that has its closing line
// is shown: an alert after it comes at once or not at all.
constexpr int kIdleMilliseconds = 200;
// How much of a file its blocks' workers are sent to read at a time,
// between looks at whether standard output is lost.
constexpr uint64_t kReadAtOnce = 4 << 20;
// The bytes the decoder looks at before it passes the rest through
// unlooked at: a UTF-8 byte-order mark and its probe for NUL bytes.
constexpr uint64_t kLookedAt = LogDecoder::kProbeBytes + 3;

void writeError(const std::string &text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
}

// A regular file's bytes, read at their offsets on the workers.
class FileText : public PositionedText {
 public:
  explicit FileText(const ByteSource *source) : source_(source) {}
  bool readAt(uint64_t offset, char *buffer, size_t size, size_t *got,
              std::string *error) const override {
    return source_->readAt(offset, buffer, size, got, error);
  }

 private:
  const ByteSource *source_;
};

}  // namespace

LogTime clockTime(std::chrono::system_clock::time_point at) {
  const int64_t milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(
          at.time_since_epoch())
          .count();
  LogTime time;
  time.local = milliseconds / 1000 - (milliseconds % 1000 < 0);
  time.nanoseconds =
      static_cast<uint32_t>(milliseconds - time.local * 1000) * 1000000;
  time.fractionDigits = 3;
  time.zone = LogTime::Zone::utc;
  return time;
}

LogInput::LogInput(unsigned threads, StandardOutput *output, bool asked)
    : threads_(threads > 0 ? threads : 1),
      threadedFile_(asked ? kThreadedFileAsked : kThreadedFile),
      output_(output),
      block_(kBlock) {}

LogInput::~LogInput() = default;

void LogInput::take(const char *text, size_t size) {
  if (!threaded_) {
    reader_->feed(text, size);
  } else if (text == inPlace_ && size == inPlaceSize_) {
    lines_->filled(size);
    inPlace_ = nullptr;
  } else {
    lines_->feed(text, size);
  }
}

bool LogInput::read(const std::string &path, bool byArrival, LogReader *reader,
                    Presenter *presenter) {
  ByteSource source;
  std::string error;
  if (!source.open(path, &error)) {
    writeError("tarquellon-read: cannot open " + shownName(path) + ": " +
               error + "\n");
    return false;
  }
  if (byArrival && source.regular()) {
    writeError(
        "tarquellon-read: --time=arrival times the lines of a pipe or "
        "a terminal as they come: " +
        shownName(path) +
        " is a file, all there at once (stamp a log's lines as they "
        "are written: see the README)\n");
    return false;
  }
  static const bool terminal = standardOutputIsTerminal();  // once a run
  output_->setLive(!source.regular() || terminal);
  const bool live = !source.regular();
  const auto readDone = [this, live] {
    output_->readDone();
    if (live && afterRead_) afterRead_();
  };
  // A pipe's lines are written as they are read: none is later than now.
  int64_t modified = 0;
  const bool dated = source.modified(&modified);
  presenter->beginFile(
      dated ? modified : static_cast<int64_t>(std::time(nullptr)), dated);
  reader->beginFile(path);
  if (!source.regular()) reader->beginsAnywhere();
  reader_ = reader;
  // A file too small for the threads to spare more time than they cost
  // is read line by line, as with one thread. A pipe's reads are
  // given to the reader one by one, unless the next read is there already
  // with a block's worth.
  uint64_t bytes = 0;
  const bool small = source.size(&bytes) && bytes < threadedFile_;
  threaded_ = threads_ > 1 && !small;
  const bool catchUp = threaded_ && !source.regular();
  if (threaded_) {
    if (lines_ == nullptr) {
      lines_ = std::make_unique<ThreadedLines>(reader, threads_);
      lines_->afterEachBlock([this] { output_->release(); });
    }
    lines_->beginFile(reader,
                      catchUp ? kPipeBlock : ThreadedLines::kBlockBytes);
  }
  ContainerLines containers(
      [this](const char *text, size_t size) { take(text, size); },
      [reader] { reader->setFramed(true); });
  if (byArrival) containers.timeByArrival();
  LogDecoder decoder([&containers](const char *text, size_t size) {
    containers.feed(text, size);
  });
  std::unique_ptr<ReadAhead> ahead;
  if (catchUp) ahead = std::make_unique<ReadAhead>(&source, block_.size());
  bool decoded = true;
  bool failed = false;
  // A file's plain text past what the decoder looks at is read by the
  // workers, each its own block, up to the size it had when it was
  // opened; then on from there by read(), as it may have grown.
  const FileText fileText(&source);
  bool atOffsets = threaded_ && !catchUp && source.readsAtOffsets();
  uint64_t consumed = 0;  // the bytes of the file taken so far
  bool moved = false;     // read() is to read on from consumed
  // A stop is the input's end (ReadResult::stopped): what was read before
  // it is read to its end, a report with no closing line yet cut off.
  while (decoded && !output_->lost()) {
    if (atOffsets && consumed >= kLookedAt && decoder.passesThrough() &&
        containers.passesThrough()) {
      if (readingStopped()) break;
      const uint64_t to =
          bytes - consumed > kReadAtOnce ? consumed + kReadAtOnce : bytes;
      const uint64_t reached = consumed < bytes
                                   ? lines_->readFrom(fileText, consumed, to)
                                   : consumed;
      if (!lines_->readError().empty()) {
        error = lines_->readError();
        failed = true;
        break;
      }
      if (reached == consumed) {
        atOffsets = false;
        if (moved && !source.seek(consumed, &error)) {
          failed = true;
          break;
        }
      }
      moved = moved || reached > consumed;
      consumed = reached;
      readDone();
      continue;
    }
    size_t got = 0;
    const int idle = reader->holdsClosedReport() ? kIdleMilliseconds : -1;
    char *into = block_.data();
    size_t room = block_.size();
    bool inPlace = false;
    if (threaded_ && !catchUp && decoder.passesThrough() &&
        containers.passesThrough()) {
      size_t space = 0;
      char *at = lines_->space(&space);
      if (space > 0) {
        into = at;
        room = space < room ? space : room;
        inPlace = true;
      }
    }
    const char *text = into;
    const ReadResult result = ahead
                                  ? ahead->next(idle, &text, &got, &error)
                                  : source.read(into, room, idle, &got, &error);
    if (result == ReadResult::idle) {
      reader->idle();
      readDone();
      continue;
    }
    if (result == ReadResult::end || result == ReadResult::stopped) break;
    if (result == ReadResult::failed) {
      failed = true;
      break;
    }
    if (byArrival) {
      containers.arrived(clockTime(ahead ? ahead->arrival()
                                         : std::chrono::system_clock::now()));
    }
    consumed += got;
    inPlace_ = inPlace ? text : nullptr;
    inPlaceSize_ = got;
    decoded = decoder.feed(text, got);
    inPlace_ = nullptr;
    // While the writer is a whole read ahead, the blocks are read as a
    // file's are, with no wait between reads; the rows wait at most for
    // the blocks in flight, and are all shown once the writer falls
    // behind.
    if (catchUp && !ahead->backlogged(kPipeBlock)) lines_->catchUp();
    readDone();
  }
  if (output_->lost()) {
    // Nothing more is read: the line that straddles the last read is not
    // a line to name, nor the report it is in one to show; and no worker
    // may still be reading the file once it is closed.
    if (threaded_) lines_->abandon();
    reader->abandonFile();
    return false;
  }
  if (decoded && !failed) decoded = decoder.finish();
  containers.finish();
  if (threaded_) {
    lines_->finish();
    if (!failed && !lines_->readError().empty()) {
      error = lines_->readError();
      failed = true;
    }
  }
  reader->endFile();
  if (failed) {
    writeError("tarquellon-read: cannot read " + shownName(path) + ": " +
               error + "\n");
  } else if (!decoded) {
    writeError("tarquellon-read: cannot read " + shownName(path) + ": " +
               decoder.problem() + "\n");
  } else if (reader->reportsInFile() == 0) {
    writeError("tarquellon-read: " + shownName(path) + " holds no report\n");
  }
  return !failed && decoded && reader->reportsInFile() > 0;
}
