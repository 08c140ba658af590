// read_main.cc: tarquellon-read, which reads logs of free address-space
// reports.
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "command_line/usage_message.h"
#include "command_line/whole_number.h"
#include "reader/input/byte_source.h"
#include "reader/input/container_lines.h"
#include "reader/input/log_decoder.h"
#include "reader/log/log_reader.h"
#include "reader/log/threaded_lines.h"
#include "reader/options/read_command.h"
#include "reader/output_file.h"
#include "reader/presenter.h"
#include "reader/rows/trend_text.h"
#include "reader/runs/baseline.h"
#include "reader/runs/junit.h"
#include "reader/runs/runs.h"

#ifndef TARQUELLON_VERSION
#error "the build names the version"
#endif

namespace {

constexpr size_t kBlock = 1 << 20;
// The blocks a pipe's reads are told in: a read of a full pipe (as large
// as kBlock where the system lets it grow) is cut into enough of them to
// keep the threads busy until its rows are shown.
constexpr size_t kPipeBlock = 1 << 17;
// The smallest file read on the threads: below it, on a loaded machine,
// the threads take longer to wake than they spare (files of 1.2 MB took
// a quarter longer on 8 threads than on one at a load of 20, of 2.4 MB
// as long).
constexpr uint64_t kThreadedFile = 2 << 20;
// How long a pipe may stay quiet before a report that has its closing line
// is shown: an alert after it comes at once or not at all.
constexpr int kIdleMilliseconds = 200;

void writeError(const std::string &text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
}

// Standard output, in large blocks: the text is gathered in a buffer of its
// own and written with one fwrite each time the buffer fills, which stdio,
// unbuffered, hands on as one write(2). Where the rows are watched live,
// what each read of the input gave is shown before the next read. Once a
// write fails, lost() says so and nothing more is written.
class Output {
 public:
  Output() { std::setvbuf(stdout, nullptr, _IONBF, 0); }

  void write(const std::string &text) {
    if (lost_) return;
    const char *data = text.data();
    size_t size = text.size();
    while (size > sizeof buffer_ - used_) {
      const size_t room = sizeof buffer_ - used_;
      std::memcpy(buffer_ + used_, data, room);
      used_ += room;
      data += room;
      size -= room;
      if (!drain()) return;
    }
    std::memcpy(buffer_ + used_, data, size);
    used_ += size;
  }
  bool flush() {
    if (!lost_ && drain() && std::fflush(stdout) != 0) lose();
    return !lost_;
  }
  // A row may wait in the buffer only as long as the input is being read:
  // a flush for each read, not for each row, which would be a write(2)
  // for each report of a log that arrives in large blocks.
  void setLive(bool live) { live_ = live; }
  void readDone() {
    if (live_) flush();
  }
  bool lost() const { return lost_; }
  int error() const { return error_; }

 private:
  bool drain() {
    if (used_ > 0 && std::fwrite(buffer_, 1, used_, stdout) != used_) lose();
    used_ = 0;
    return !lost_;
  }
  void lose() {
    lost_ = true;
    error_ = errno;
  }

  static char buffer_[1 << 18];
  size_t used_ = 0;
  bool live_ = false;
  bool lost_ = false;
  int error_ = 0;
};
char Output::buffer_[1 << 18];

// The threads that read a file where --threads does not say:
// $TARQUELLON_READ_THREADS (1 to kMostThreads), for a machine that is
// shared or an emulator that cannot start threads; else the processors,
// at most kMostDefaultThreads.
unsigned defaultThreads() {
  const char *asked = std::getenv("TARQUELLON_READ_THREADS");
  uint64_t value = 0;
  if (parseWholeNumber(asked, kMostThreads, &value) && value >= 1) {
    return static_cast<unsigned>(value);
  }
  const unsigned processors = std::thread::hardware_concurrency();
  if (processors == 0) return 1;
  return processors < kMostDefaultThreads ? processors : kMostDefaultThreads;
}

// The time on the system's clock, to the millisecond, in UTC.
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

// A pipe read on a thread of its own, into one buffer while what the read
// before gave, in the other, is told: each read is still given whole and
// in order, and its rows are shown without waiting for the next read, while
// the copy out of the pipe is done beside the telling.
class ReadAhead {
 public:
  ReadAhead(ByteSource *source, size_t bytes) : source_(source) {
    for (Slot &slot : slots_) slot.buffer.resize(bytes);
    thread_ = std::thread(&ReadAhead::run, this);
  }
  ~ReadAhead() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  ReadAhead(const ReadAhead &) = delete;
  ReadAhead &operator=(const ReadAhead &) = delete;

  // As ByteSource::read: the next read's bytes, in *text until the next
  // call, waiting at most idleMilliseconds (negative: no limit) for them.
  ReadResult next(int idleMilliseconds, const char **text, size_t *got,
                  std::string *error) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (taken_) {  // the buffer given last is read into again
      taken_ = false;
      head_ = 1 - head_;
      --filled_;
      changed_.notify_all();
    }
    const auto ready = [this] { return filled_ > 0; };
    if (idleMilliseconds < 0) {
      changed_.wait(lock, ready);
    } else if (!changed_.wait_for(
                   lock, std::chrono::milliseconds(idleMilliseconds), ready)) {
      return ReadResult::idle;
    }
    const Slot &slot = slots_[head_];
    if (slot.result != ReadResult::data) {
      *error = slot.error;
      return slot.result;
    }
    *text = slot.buffer.data();
    *got = slot.got;
    taken_ = true;
    return ReadResult::data;
  }
  // When the read that next() gave last came.
  std::chrono::system_clock::time_point arrival() const {
    return slots_[head_].at;
  }
  // Whether the read after the one given is there already, with at least
  // `bytes` of text: the writer is that far ahead of the reader.
  bool backlogged(size_t bytes) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const Slot &after = slots_[1 - head_];
    return filled_ == 2 && after.result == ReadResult::data &&
           after.got >= bytes;
  }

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

  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return stopping_ || filled_ < 2; });
      if (stopping_) return;
      Slot &slot = slots_[(head_ + filled_) % 2];
      lock.unlock();
      ReadResult result = ReadResult::idle;
      for (bool stop = false; result == ReadResult::idle && !stop;) {
        result = source_->read(slot.buffer.data(), slot.buffer.size(),
                               kStopLook, &slot.got, &slot.error);
        slot.at = std::chrono::system_clock::now();
        const std::lock_guard<std::mutex> look(mutex_);
        stop = stopping_;
      }
      lock.lock();
      if (result == ReadResult::idle) return;  // stopping
      slot.result = result;
      ++filled_;
      changed_.notify_all();
      if (result != ReadResult::data) return;
    }
  }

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

std::string shownName(const std::string &path) {
  return path == "-" ? "standard input" : path;
}

// Reads the file at path into reader, as it comes. False with a line on
// standard error where it cannot be read whole.
bool readFile(const std::string &path, unsigned threads, bool byArrival,
              LogReader *reader, ThreadedLines *lines, Presenter *presenter,
              Output *output, std::vector<char> *block) {
  ByteSource source;
  std::string error;
  if (!source.open(path, &error)) {
    writeError("tarquellon-read: cannot open " + path + ": " + error + "\n");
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
  output->setLive(!source.regular() || terminal);
  // A pipe's lines are written as they are read: none is later than now.
  int64_t modified = 0;
  const bool dated = source.modified(&modified);
  presenter->beginFile(
      dated ? modified : static_cast<int64_t>(std::time(nullptr)), dated);
  reader->beginFile(path);
  // A file's lines are told in blocks on several threads; so are a
  // pipe's, each read's whole lines given to the reader before the next
  // read, so that each row is shown once its report has come, unless the
  // next read is there already with a block's worth.
  // A file too small to keep the threads busy longer than they take to
  // wake is read line by line, as with one thread.
  uint64_t bytes = 0;
  const bool small = source.size(&bytes) && bytes < kThreadedFile;
  const bool threaded = threads > 1 && !small;
  const bool catchUp = threaded && !source.regular();
  lines->beginFile(catchUp ? kPipeBlock : ThreadedLines::kBlockBytes);
  ContainerLines containers(
      [reader, threaded, lines](const char *text, size_t size) {
        if (threaded) {
          lines->feed(text, size);
        } else {
          reader->feed(text, size);
        }
      },
      [reader] { reader->setFramed(true); });
  if (byArrival) containers.timeByArrival();
  LogDecoder decoder([&containers](const char *text, size_t size) {
    containers.feed(text, size);
  });
  std::unique_ptr<ReadAhead> ahead;
  if (catchUp) ahead = std::make_unique<ReadAhead>(&source, block->size());
  bool decoded = true;
  bool failed = false;
  while (decoded && !output->lost()) {
    size_t got = 0;
    const int idle = reader->holdsClosedReport() ? kIdleMilliseconds : -1;
    // Plain text is read straight into the block it is told in.
    char *into = block->data();
    size_t room = block->size();
    if (threaded && !catchUp && decoder.passesThrough() &&
        containers.passesThrough()) {
      size_t space = 0;
      char *at = lines->space(&space);
      if (space > 0) {
        into = at;
        room = space < room ? space : room;
      }
    }
    const char *text = into;
    const ReadResult result = ahead
                                  ? ahead->next(idle, &text, &got, &error)
                                  : source.read(into, room, idle, &got, &error);
    if (result == ReadResult::idle) {
      reader->idle();
      output->readDone();
      continue;
    }
    if (result == ReadResult::end) break;
    if (result == ReadResult::failed) {
      failed = true;
      break;
    }
    if (byArrival) {
      containers.arrived(clockTime(ahead ? ahead->arrival()
                                         : std::chrono::system_clock::now()));
    }
    decoded = decoder.feed(text, got);
    // While the writer is a whole read ahead, the blocks are told as a
    // file's are, with no wait between reads; the rows wait at most for
    // the blocks in flight, and are all shown once the writer falls
    // behind.
    if (catchUp && !ahead->backlogged(kPipeBlock)) lines->catchUp();
    output->readDone();
  }
  if (output->lost()) {
    // Nothing more is read: the line that straddles the last read is not
    // a line to name, nor the report it is in one to show.
    reader->abandonFile();
    return false;
  }
  if (decoded && !failed) decoded = decoder.finish();
  containers.finish();
  lines->finish();
  reader->endFile();
  if (failed) {
    writeError("tarquellon-read: cannot read " + path + ": " + error + "\n");
  } else if (!decoded) {
    writeError("tarquellon-read: cannot read " + shownName(path) + ": " +
               decoder.problem() + "\n");
  } else if (reader->reportsInFile() == 0) {
    writeError("tarquellon-read: " + shownName(path) + " holds no report\n");
  }
  return !failed && decoded && reader->reportsInFile() > 0;
}

bool writeFile(const std::string &path, const std::string &text) {
  std::string error;
  if (writeFileWhole(path, text, &error)) return true;
  writeError("tarquellon-read: cannot write " + path + ": " + error + "\n");
  return false;
}

// Why output of this kind may not go to path: a file is there that does not
// hold that kind already (a log, a folder, a device); "" where it may.
std::string refusedOutput(const std::string &path, OutputKind kind) {
  const PathKind at = pathKindOf(path);
  if (at == PathKind::none) return "";
  std::string start;
  if (at == PathKind::regular) {
    FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return "";  // the write will say why it cannot
    start.resize(kOutputFileLook);
    start.resize(std::fread(&start[0], 1, start.size(), file));
    std::fclose(file);
    const std::string header = trendCsv(0, Trend{}, Forecast{});
    if (holdsOutputOf(kind, start, header)) return "";
  }
  return path + " exists and is not a " + outputKindName(kind) +
         ": name another";
}

// The input that a file of this identity would be written over, or "".
std::string inputUnder(const ReadCommand &command,
                       const FileIdentity &written) {
  if (!written.known) return "";
  for (const std::string &path : command.files) {
    FileIdentity input;
    if (path == "-") {
      ByteSource standardInput;
      std::string error;
      if (standardInput.open(path, &error)) input = standardInput.identity();
    } else {
      input = identityOf(path);
    }
    if (input == written) return shownName(path);
  }
  return "";
}

// Each gate a run failed or could not judge, on standard error.
void writeGates(const RunFigures &run) {
  for (const RunGate &gate : run.gates) {
    writeError("tarquellon-read: " + gate.message + "\n");
  }
}

// The baseline's runs, read as the candidate's are but apart from them:
// no rows, no gates, no files written. False where one could not be read.
bool readBaseline(const ReadOptions &options, unsigned threads, Output *output,
                  std::vector<char> *block, std::vector<RunFigures> *runs,
                  bool *anyNotWhole) {
  ReadOptions quiet = optionsBesideRuns(options);
  quiet.runs = true;
  quiet.svgPath.clear();
  quiet.htmlPath.clear();
  quiet.summaryPath.clear();
  quiet.showFiles = false;
  quiet.files.clear();
  Presenter presenter(
      quiet, [](const std::string &) {},
      [output](const std::string &text) {
        output->flush();
        writeError(text);
      });
  RunTracker tracker(quiet);
  presenter.observe(
      [&tracker](const LogReport &report, const ReportFigures &figures) {
        tracker.report(report, figures);
      });
  LogReader reader(&presenter);
  ThreadedLines lines(&reader, threads);
  bool allRead = true;
  for (const std::string &path : options.baselines) {
    if (output->lost()) break;
    tracker.beginFile(path);
    const bool read = readFile(path, threads, /*byArrival=*/false, &reader,
                               &lines, &presenter, output, block);
    tracker.endFile(read);
    allRead = allRead && read;
  }
  presenter.finish();
  *runs = tracker.runs();
  *anyNotWhole = presenter.anyNotWhole();
  return allRead;
}

}  // namespace

int main(int argc, char **argv) {
  const int first = argc > 0 ? 1 : 0;
  ReadCommand command =
      parseReadCommand(argc - first, argv + first, std::getenv("COLUMNS"));
  // Neither the picture nor the trend's CSV is written over an input.
  const ReadOptions &options = command.options;
  const FileIdentity picture = options.pictureOnStandardOutput()
                                   ? standardOutputIdentity()
                                   : identityOf(options.svgPath);
  const FileIdentity summary = identityOf(options.summaryPath);
  const FileIdentity page = identityOf(options.htmlPath);
  for (const auto &[option, path, identity] :
       {std::tuple{"--svg=", options.svgPath, picture},
        std::tuple{"--summary=", options.summaryPath, summary},
        std::tuple{"--html=", options.htmlPath, page},
        std::tuple{"--junit=", options.junitPath,
                   identityOf(options.junitPath)}}) {
    if (command.action != ReadAction::read || path.empty()) continue;
    const std::string input = inputUnder(command, identity);
    if (!input.empty()) {
      command.action = ReadAction::usageError;
      command.error = option + path + " would write over the input " + input;
    }
  }
  // Nor over a file that holds anything but output of its kind.
  std::string refused;
  for (const auto &[path, kind] :
       {std::pair{options.svgPath, OutputKind::picture},
        std::pair{options.summaryPath, OutputKind::summary},
        std::pair{options.htmlPath, OutputKind::page},
        std::pair{options.junitPath, OutputKind::junit}}) {
    if (command.action != ReadAction::read || path.empty() || path == "-" ||
        !refused.empty()) {
      continue;
    }
    refused = refusedOutput(path, kind);
  }
  if (!refused.empty()) {
    writeError("tarquellon-read: " + refused + "\n");
    return 2;
  }
  switch (command.action) {
    case ReadAction::usageError:
      printUsageError("tarquellon-read", command.error.c_str());
      return 2;
    case ReadAction::help:
      std::fputs(readUsage().c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 2;
    case ReadAction::version:
      std::printf("tarquellon-read %s\n", TARQUELLON_VERSION);
      return std::fflush(stdout) == 0 ? 0 : 2;
    case ReadAction::read:
      break;
  }
  if (command.noFileNamed && standardInputIsTerminal()) {
    writeError(terminalInputNotice(terminalEndKeys()));
  }
  Output output;
  const bool byRun = options.byRun();
  Presenter presenter(
      byRun ? optionsBesideRuns(options) : options,
      [&output](const std::string &text) { output.write(text); },
      [&output](const std::string &text) {
        // Once output is lost, its loss is the one thing named.
        if (output.flush()) writeError(text);
      });
  RunTracker runs(options);
  if (byRun) {
    presenter.observe(
        [&runs](const LogReport &report, const ReportFigures &figures) {
          runs.report(report, figures);
        });
  }
  LogReader reader(&presenter);
  std::vector<char> block(kBlock);
  const unsigned threads =
      command.threads != 0 ? command.threads : defaultThreads();
  // The threads are started once for every file.
  ThreadedLines lines(&reader, threads);
  std::vector<RunFigures> baseline;
  bool baselineNotWhole = false;
  bool allRead = readBaseline(options, threads, &output, &block, &baseline,
                              &baselineNotWhole);
  std::string title;
  for (const std::string &path : command.files) {
    if (output.lost()) break;
    if (byRun) runs.beginFile(path);
    const bool read = readFile(path, threads, command.timeByArrival, &reader,
                               &lines, &presenter, &output, &block);
    if (!read) allRead = false;
    if (byRun) {
      runs.endFile(read);
      output.flush();
      writeGates(runs.runs().back());
    }
    title += (title.empty() ? "" : ", ") + shownName(path);
  }
  presenter.finish();
  std::vector<std::string> regressions;
  if (byRun) {
    if (options.runs) output.write(runsText(runs.runs(), options.format));
    if (!options.baselines.empty()) {
      const std::vector<Comparison> comparisons =
          compareRuns(baseline, runs.runs());
      output.write(comparisonText(comparisons, options.format));
      output.flush();
      for (const Comparison &comparison : comparisons) {
        if (!options.failRegression) break;
        const std::string line =
            regressionLine(comparison, *options.failRegression);
        if (line.empty()) continue;
        regressions.push_back(line);
        writeError("tarquellon-read: " + line + "\n");
      }
    }
    const char *actions = std::getenv("GITHUB_ACTIONS");
    if (actions != nullptr && std::strcmp(actions, "true") == 0) {
      output.flush();
      writeError(githubAnnotations(runs.runs(), regressions));
    }
  }
  const bool toOutput = command.options.pictureOnStandardOutput();
  if (toOutput) output.write(presenter.svg(title));
  const bool written = output.flush();
  if (!written) {
    writeError(std::string("tarquellon-read: cannot write standard output: ") +
               std::strerror(output.error()) + "\n");
  }
  if (presenter.reports() == 0 && written && allRead) {
    writeError("tarquellon-read: no report was read\n");
  }
  // The files are written only where a report was read and standard
  // output was not lost: never a picture of nothing, nor of the input up
  // to where the reading stopped.
  bool filesWritten = true;
  // The runs' test results are written even where no report was read:
  // each run not read is an error there.
  if (written && !options.junitPath.empty() &&
      !writeFile(
          options.junitPath,
          junitXml(runs.runs(),
                   options.baselines.empty() ? nullptr : &regressions))) {
    filesWritten = false;
  }
  if (presenter.reports() > 0 && written) {
    if (!command.options.svgPath.empty() && !toOutput) {
      filesWritten = writeFile(command.options.svgPath, presenter.svg(title));
    }
    if (!command.options.htmlPath.empty() &&
        !writeFile(command.options.htmlPath, presenter.page(title))) {
      filesWritten = false;
    }
    if (!command.options.summaryPath.empty() &&
        !writeFile(command.options.summaryPath, presenter.summaryCsv())) {
      filesWritten = false;
    }
  }
  if (!allRead || !written || !filesWritten || presenter.reports() == 0 ||
      presenter.anyNotWhole() || presenter.trendUnjudged() ||
      baselineNotWhole || runs.anyUnjudged()) {
    return 2;
  }
  return presenter.crossedThreshold() || runs.anyFailed() ||
                 !regressions.empty()
             ? 1
             : 0;
}
