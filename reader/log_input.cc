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

struct LogInput::File {
  File(LogInput *input, LogReader *logReader)
      : reader(logReader),
        containers(
            [input](const char *in, size_t size) { input->take(in, size); },
            [logReader] { logReader->setFramed(true); }),
        decoder(
            [this](const char *in, size_t size) { containers.feed(in, size); }),
        positioned(&source) {}

  // The decoder and the containers pass what comes next through as it is,
  // so that it may be read in place.
  bool passesThrough() const {
    return decoder.passesThrough() && containers.passesThrough();
  }

  LogReader *reader;
  ByteSource source;
  ContainerLines containers;
  LogDecoder decoder;
  const FileText positioned;  // its bytes at their offsets, for the workers
  bool byArrival = false;
  uint64_t bytes = 0;  // the size it had when opened, where it has one
  // A pipe read on the threads: its reads given to the reader one by one,
  // unless the next read is there already with a block's worth.
  bool catchUp = false;
  std::unique_ptr<ReadAhead> ahead;  // a pipe's, where it catches up
  bool atOffsets = false;  // read at its offsets by the workers, for now
  uint64_t consumed = 0;   // the bytes of the file taken so far
  bool moved = false;      // read() is to read on from consumed
  bool decoded = true;
  bool failed = false;
  std::string error;  // where failed
};

bool LogInput::read(const std::string &path, bool byArrival, LogReader *reader,
                    FileSink *files) {
  File file(this, reader);
  file.byArrival = byArrival;
  if (!open(&file, path)) return false;
  begin(&file, path, files);
  const bool live = !file.source.regular();
  // A stop is the input's end (ReadResult::stopped): what was read before
  // it is read to its end, a report with no closing line yet cut off.
  while (file.decoded && !output_->lost()) {
    const bool more =
        file.atOffsets && file.consumed >= kLookedAt && file.passesThrough()
            ? readAtOffsets(&file)
            : readNext(&file);
    if (!more) break;
    output_->readDone();
    if (live && afterRead_) afterRead_();
  }
  if (output_->lost()) {
    // Nothing more is read: the line that straddles the last read is not
    // a line to name, nor the report it is in one to show; and no worker
    // may still be reading the file once it is closed.
    if (threaded_) lines_->abandon();
    reader->abandonFile();
    return false;
  }
  return endFile(&file, path);
}

bool LogInput::open(File *file, const std::string &path) {
  if (!file->source.open(path, &file->error)) {
    writeError("tarquellon-read: cannot open " + shownName(path) + ": " +
               file->error + "\n");
    return false;
  }
  if (file->byArrival && file->source.regular()) {
    writeError(
        "tarquellon-read: --time=arrival times the lines of a pipe or "
        "a terminal as they come: " +
        shownName(path) +
        " is a file, all there at once (stamp a log's lines as they "
        "are written: see the README)\n");
    return false;
  }
  return true;
}

void LogInput::begin(File *file, const std::string &path, FileSink *files) {
  ByteSource &source = file->source;
  LogReader *reader = file->reader;
  static const bool terminal = standardOutputIsTerminal();  // once a run
  output_->setLive(!source.regular() || terminal);
  // A pipe's lines are written as they are read: none is later than now.
  int64_t modified = 0;
  const bool dated = source.modified(&modified);
  files->beginFile(dated ? modified : static_cast<int64_t>(std::time(nullptr)),
                   dated);
  reader->beginFile(path);
  if (!source.regular()) reader->beginsAnywhere();
  reader_ = reader;
  // A file too small for the threads to spare more time than they cost
  // is read line by line, as with one thread.
  const bool small = source.size(&file->bytes) && file->bytes < threadedFile_;
  threaded_ = threads_ > 1 && !small;
  file->catchUp = threaded_ && !source.regular();
  if (threaded_) {
    if (lines_ == nullptr) {
      lines_ = std::make_unique<ThreadedLines>(reader, threads_);
      lines_->afterEachBlock([this] { output_->release(); });
    }
    lines_->beginFile(reader,
                      file->catchUp ? kPipeBlock : ThreadedLines::kBlockBytes);
  }
  if (file->byArrival) file->containers.timeByArrival();
  if (file->catchUp) {
    file->ahead = std::make_unique<ReadAhead>(&source, block_.size());
  }
  file->atOffsets = threaded_ && !file->catchUp && source.readsAtOffsets();
}

bool LogInput::readAtOffsets(File *file) {
  if (readingStopped()) return false;
  const uint64_t bytes = file->bytes;
  const uint64_t consumed = file->consumed;
  const uint64_t to =
      bytes - consumed > kReadAtOnce ? consumed + kReadAtOnce : bytes;
  const uint64_t reached =
      consumed < bytes ? lines_->readFrom(file->positioned, consumed, to)
                       : consumed;
  if (!lines_->readError().empty()) {
    file->error = lines_->readError();
    file->failed = true;
    return false;
  }
  // Read on by read() from where the workers stopped, as the file may
  // have grown.
  if (reached == consumed) {
    file->atOffsets = false;
    if (file->moved && !file->source.seek(consumed, &file->error)) {
      file->failed = true;
      return false;
    }
  }
  file->moved = file->moved || reached > consumed;
  file->consumed = reached;
  return true;
}

char *LogInput::readRoom(const File &file, size_t *room, bool *inPlace) {
  *room = block_.size();
  *inPlace = false;
  if (threaded_ && !file.catchUp && file.passesThrough()) {
    size_t space = 0;
    char *at = lines_->space(&space);
    if (space > 0) {
      *room = space < *room ? space : *room;
      *inPlace = true;
      return at;
    }
  }
  return block_.data();
}

bool LogInput::readNext(File *file) {
  LogReader *reader = file->reader;
  size_t got = 0;
  const int idle = reader->holdsClosedReport() ? kIdleMilliseconds : -1;
  size_t room = 0;
  bool inPlace = false;
  char *into = readRoom(*file, &room, &inPlace);
  const char *text = into;
  const ReadResult result =
      file->ahead ? file->ahead->next(idle, &text, &got, &file->error)
                  : file->source.read(into, room, idle, &got, &file->error);
  if (result == ReadResult::idle) {
    reader->idle();
    return true;
  }
  if (result == ReadResult::end || result == ReadResult::stopped) return false;
  if (result == ReadResult::failed) {
    file->failed = true;
    return false;
  }
  if (file->byArrival) {
    file->containers.arrived(clockTime(file->ahead
                                           ? file->ahead->arrival()
                                           : std::chrono::system_clock::now()));
  }
  file->consumed += got;
  inPlace_ = inPlace ? text : nullptr;
  inPlaceSize_ = got;
  file->decoded = file->decoder.feed(text, got);
  inPlace_ = nullptr;
  // While the writer is a whole read ahead, the blocks are read as a
  // file's are, with no wait between reads; the rows wait at most for
  // the blocks in flight, and are all shown once the writer falls
  // behind.
  if (file->catchUp && !file->ahead->backlogged(kPipeBlock)) lines_->catchUp();
  return true;
}

bool LogInput::endFile(File *file, const std::string &path) {
  LogReader *reader = file->reader;
  bool decoded = file->decoded;
  bool failed = file->failed;
  std::string &error = file->error;
  if (decoded && !failed) decoded = file->decoder.finish();
  file->containers.finish();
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
               file->decoder.problem() + "\n");
  } else if (reader->reportsInFile() == 0) {
    writeError("tarquellon-read: " + shownName(path) + " holds no report\n");
  }
  return !failed && decoded && reader->reportsInFile() > 0;
}
