// threaded_lines.cc: blocks cut at line ends, read on worker threads,
// taken back oldest first.
#include "reader/log/threaded_lines.h"

#include <algorithm>
#include <cstring>
#include <utility>

ThreadedLines::ThreadedLines(LogReader *reader, unsigned threads,
                             size_t blockBytes)
    : reader_(reader),
      threads_(threads > 0 ? threads : 1),
      blockBytes_(blockBytes > 0 ? blockBytes : 1),
      filling_(spareBlock()),
      file_(reader->file()),
      nextLine_(reader->lineNumber()),
      nextReport_(reader->reports()),
      nextState_(reader->state()) {}

ThreadedLines::~ThreadedLines() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    for (const std::unique_ptr<Worker> &worker : crew_)
      worker->ready.notify_one();
  }
  for (std::thread &worker : workers_) worker.join();
}

void ThreadedLines::beginFile(LogReader *reader, size_t blockBytes) {
  blockBytes_ = blockBytes > 0 ? blockBytes : 1;
  if (reader != reader_) {
    // The blocks kept hold what the other reader's sink worked out ahead.
    reader_ = reader;
    spare_.clear();
    filling_ = spareBlock();
    const std::lock_guard<std::mutex> lock(mutex_);
    for (const std::unique_ptr<Worker> &worker : crew_) worker->spare.clear();
  }
  reserve(filling_.get());
  readError_.clear();
  const std::lock_guard<std::mutex> lock(mutex_);
  file_ = reader_->file();
  nextLine_ = reader_->lineNumber();
  nextReport_ = reader_->reports();
  nextState_ = reader_->state();
}

void ThreadedLines::work(size_t index) {
  Worker &self = *crew_[index];
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (stopping_) return;
    // A block to assemble first: the reader waits for the oldest.
    const bool assemble = !self.assembling.empty();
    if (!assemble && waiting_.empty()) {
      self.sleeping = true;
      idle_.push_back(index);
      self.ready.wait(lock,
                      [&self, this] { return stopping_ || !self.sleeping; });
      continue;
    }
    std::deque<Job *> &queue = assemble ? self.assembling : waiting_;
    Job *job = queue.front();
    queue.pop_front();
    if (!assemble) {
      job->worker = index;
      job->block = ownBlock(index);
    }
    ++busy_;
    lock.unlock();
    try {
      if (assemble) {
        assembleBlock(job->block.get(), file_, job->firstLine,
                      job->firstReport +
                          job->block->headBegun[static_cast<int>(job->state)]);
      } else {
        adopt(job);
        classifyBlock(job->block.get());
      }
    } catch (...) {
      job->failure = std::current_exception();
    }
    lock.lock();
    --busy_;
    if (abandoning_) {
      // The file is given up: nothing more is sent to be assembled, and the
      // reading thread waits only for the last step running to end.
      if (busy_ == 0) jobDone_.notify_one();
    } else if (assemble || job->failure) {
      // A block whose lines were not told leaves those after it never
      // based: the reading thread throws what it threw once it comes to
      // it, and gives the rest up.
      job->done = true;
      // The reading thread waits only for the oldest block: a wake-up for
      // any other would find it waiting still.
      if (job == inFlight_.front().get()) jobDone_.notify_one();
    } else {
      job->classified = true;
      release();
    }
  }
}

void ThreadedLines::wakeOne() {
  if (idle_.empty()) return;
  Worker &worker = *crew_[idle_.back()];
  idle_.pop_back();
  worker.sleeping = false;
  worker.ready.notify_one();
}

std::unique_ptr<ClassifiedBlock> ThreadedLines::ownBlock(size_t index) {
  // Another worker's spare before a new block, so that no more blocks are
  // made than are in flight at once.
  std::vector<std::unique_ptr<ClassifiedBlock>> *spare = &crew_[index]->spare;
  for (size_t i = 0; spare->empty() && i < crew_.size(); ++i) {
    spare = &crew_[i]->spare;
  }
  if (spare->empty()) return nullptr;  // made by the worker, unlocked
  std::unique_ptr<ClassifiedBlock> block = std::move(spare->back());
  spare->pop_back();
  return block;
}

void ThreadedLines::adopt(Job *job) {
  if (job->block == nullptr) {
    job->block = std::make_unique<ClassifiedBlock>();
    job->block->prepared = job->sink->preparedReports();
  }
  ClassifiedBlock &own = *job->block;
  ClassifiedBlock &sent = *job->sent;
  own.framed = sent.framed;
  if (job->source == nullptr) {
    std::swap(own.text, sent.text);
    reserveBlock(&own, job->reserveBytes);
  } else {
    reserveBlock(&own, job->reserveBytes);
    own.text.clear();
    own.text.append(sent.text.data(), sent.text.size());
    readBlock(job);
  }
}

void ThreadedLines::release() {
  for (const std::unique_ptr<Job> &job : inFlight_) {
    if (job->based) continue;
    if (!job->classified) break;
    job->based = true;
    job->firstLine = nextLine_;
    job->firstReport = nextReport_;
    job->state = nextState_;
    const auto from = static_cast<int>(nextState_);
    nextLine_ += job->block->lineCount;
    nextReport_ += job->block->begun[from];
    nextState_ = job->block->after[from];
    // Assembled where it was classified, its lines still in that core's
    // caches.
    Worker &worker = *crew_[job->worker];
    worker.assembling.push_back(job.get());
    if (worker.sleeping) {
      idle_.erase(std::find(idle_.begin(), idle_.end(), job->worker));
      worker.sleeping = false;
      worker.ready.notify_one();
    }
  }
}

void ThreadedLines::giveBack(Job *job) {
  spare_.push_back(std::move(job->sent));
  if (job->block == nullptr) return;
  const std::lock_guard<std::mutex> lock(mutex_);
  crew_[job->worker]->spare.push_back(std::move(job->block));
}

std::unique_ptr<ClassifiedBlock> ThreadedLines::spareBlock() {
  if (spare_.empty()) {
    auto block = std::make_unique<ClassifiedBlock>();
    reserve(block.get());
    return block;
  }
  std::unique_ptr<ClassifiedBlock> block = std::move(spare_.back());
  spare_.pop_back();
  block->text.clear();
  reserve(block.get());  // a file's blocks may be larger than the last's
  return block;
}

void ThreadedLines::reserve(ClassifiedBlock *block) const {
  // Its text alone: the worker that takes it reads it into a block of its
  // own (adopt).
  block->text.reserve(blockBytes_ + LogReader::kLongestLine);
}

void ThreadedLines::feed(const char *data, size_t size) {
  while (size > 0) {
    if (cutting_) {
      const auto *newline =
          static_cast<const char *>(std::memchr(data, '\n', size));
      const size_t length =
          newline == nullptr ? size : static_cast<size_t>(newline - data);
      keepLast(data, length);
      if (newline == nullptr) return;
      size -= length;
      data = newline;
      cutting_ = false;
    }
    // A block is filled up to its size and no further, or past it only to
    // end a line begun before (which is kept to kLongestLine), so that it
    // holds what its buffer was given room for.
    TextBuffer &text = filling_->text;
    const size_t room = text.size() < blockBytes_
                            ? blockBytes_ - text.size()
                            : text.capacity() - text.size();
    const size_t take = size < room ? size : room;
    text.append(data, take);
    data += take;
    size -= take;
    afterFill();
  }
}

char *ThreadedLines::space(size_t *room) {
  // A line being cut keeps only its last bytes, moved as they come: no
  // room to write them in place.
  TextBuffer &text = filling_->text;
  *room =
      !cutting_ && text.size() < blockBytes_ ? blockBytes_ - text.size() : 0;
  return text.data() + text.size();
}

void ThreadedLines::filled(size_t size) {
  if (size == 0) return;
  TextBuffer &text = filling_->text;
  text.resize(text.size() + size);
  afterFill();
}

void ThreadedLines::afterFill() {
  if (filling_->text.size() >= blockBytes_) cutBlock();
}

void ThreadedLines::keepLast(const char *data, size_t size) {
  // As LogReader keeps a line cut: its front, the mark, its last bytes.
  char *const back = filling_->text.data() + kKeptFront + (sizeof kCutMark - 1);
  const size_t kept =
      LogReader::kLongestLine - kKeptFront - (sizeof kCutMark - 1);
  if (size >= kept) {
    std::memmove(back, data + size - kept, kept);
  } else {
    std::memmove(back, back + size, kept - size);
    std::memmove(back + kept - size, data, size);
  }
}

void ThreadedLines::finish() {
  if (!filling_->text.empty()) send(filling_->text.size(), true);
  cutting_ = false;
  withoutLineEnd_ = 0;
  while (!inFlight_.empty()) takeOldest();
}

void ThreadedLines::abandon() {
  {
    // No block in flight is begun from here on, and those being read or
    // assembled are waited for: a block after one that failed is never
    // based, so never done.
    std::unique_lock<std::mutex> lock(mutex_);
    abandoning_ = true;
    waiting_.clear();
    for (const std::unique_ptr<Worker> &worker : crew_) {
      worker->assembling.clear();
    }
    jobDone_.wait(lock, [this] { return busy_ == 0; });
    abandoning_ = false;
  }
  for (std::unique_ptr<Job> &job : inFlight_) giveBack(job.get());
  inFlight_.clear();
  filling_->text.clear();
  cutting_ = false;
  withoutLineEnd_ = 0;
}

void ThreadedLines::catchUp() {
  sendWholeLines(true);
  while (!inFlight_.empty()) takeOldest();
}

void ThreadedLines::sendWholeLines(bool mayReadHere) {
  // Only what came since the last look can hold a line end.
  const TextBuffer &text = filling_->text;
  size_t end = text.size();
  while (end > withoutLineEnd_ && text.data()[end - 1] != '\n') --end;
  if (end > withoutLineEnd_) send(end, mayReadHere);
  withoutLineEnd_ = filling_->text.size();
}

void ThreadedLines::cutBlock() {
  sendWholeLines(false);
  // What is left is one line without its end: kept by its ends, as
  // LogReader::feed keeps it.
  TextBuffer &text = filling_->text;
  if (text.size() > LogReader::kLongestLine) {
    text.resize(keepEnds(text.data(), text.size()));
    withoutLineEnd_ = text.size();
    cutting_ = true;
  }
}

std::unique_ptr<ClassifiedBlock> ThreadedLines::cut(size_t size) {
  std::unique_ptr<ClassifiedBlock> next = spareBlock();
  TextBuffer &text = filling_->text;
  next->text.append(text.data() + size, text.size() - size);
  text.resize(size);
  std::swap(next, filling_);
  return next;
}

void ThreadedLines::send(size_t size, bool mayReadHere) {
  if (mayReadHere && inFlight_.empty() && size < blockBytes_) {
    // Every block before is the reader's, and this one begins a line: it
    // is read line by line here, as with one thread.
    TextBuffer &text = filling_->text;
    reader_->feed(text.data(), size);
    const size_t rest = text.size() - size;
    text.clear();
    text.append(text.data() + size, rest);
    nextLine_ = reader_->lineNumber();
    nextReport_ = reader_->reports();
    nextState_ = reader_->state();
    return;
  }
  waitForRoom();
  auto job = std::make_unique<Job>();
  job->sent = cut(size);
  dispatch(std::move(job));
}

void ThreadedLines::sendAt(const PositionedText &source, uint64_t offset,
                           size_t size) {
  waitForRoom();
  auto job = std::make_unique<Job>();
  job->source = &source;
  job->offset = offset;
  job->size = size;
  job->sent = spareBlock();
  std::swap(job->sent, filling_);
  withoutLineEnd_ = 0;
  dispatch(std::move(job));
}

void ThreadedLines::waitForRoom() {
  while (inFlight_.size() >= kBlocksPerThread * threads_) takeOldest();
}

void ThreadedLines::dispatch(std::unique_ptr<Job> job) {
  job->sent->framed = reader_->framed();
  job->reserveBytes = blockBytes_ + LogReader::kLongestLine;
  job->sink = reader_->sink();
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // With none in flight, the reader has had every block: it may have
    // been given lines or gone idle since.
    if (inFlight_.empty()) {
      nextLine_ = reader_->lineNumber();
      nextReport_ = reader_->reports();
      nextState_ = reader_->state();
    }
    waiting_.push_back(job.get());
    inFlight_.push_back(std::move(job));
    if (workers_.empty()) {
      for (size_t i = 0; i < threads_; ++i) {
        crew_.push_back(std::make_unique<Worker>());
      }
      for (size_t i = 0; i < threads_; ++i) {
        workers_.emplace_back(&ThreadedLines::work, this, i);
      }
    }
    wakeOne();
  }
}

void ThreadedLines::takeOldest() {
  std::unique_ptr<Job> job;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    jobDone_.wait(lock, [this] { return inFlight_.front()->done; });
    job = std::move(inFlight_.front());
    inFlight_.pop_front();
  }
  if (job->failure) std::rethrow_exception(job->failure);
  if (readError_.empty()) readError_ = job->readError;
  reader_->feedAssembled(job->block.get());
  if (blockGiven_) blockGiven_();
  giveBack(job.get());
}

void ThreadedLines::readBlock(Job *job) {
  TextBuffer &text = job->block->text;
  const size_t before = text.size();
  text.resize(before + job->size);
  size_t got = 0;
  if (!job->source->readAt(job->offset, text.data() + before, job->size, &got,
                           &job->readError) &&
      job->readError.empty()) {
    job->readError = "a read failed";
  }
  text.resize(before + got);
}

void ThreadedLines::copyFrom(const PositionedText &source, uint64_t offset,
                             size_t size) {
  look_.resize(size);
  size_t got = 0;
  std::string error;
  if (!source.readAt(offset, look_.data(), size, &got, &error) &&
      readError_.empty()) {
    readError_ = error.empty() ? "a read failed" : error;
  }
  feed(look_.data(), got);
}

uint64_t ThreadedLines::readFrom(const PositionedText &source, uint64_t from,
                                 uint64_t to) {
  // Where the block's last line end is not in its last kLook bytes (a
  // line longer than that, or a line cut to its ends), the block is read
  // here and fed.
  constexpr size_t kLook = 4096;
  while (from < to && readError_.empty()) {
    const size_t held = filling_->text.size();
    const size_t want = held < blockBytes_ ? blockBytes_ - held : 0;
    if (want == 0 || cutting_) {
      const size_t size = static_cast<size_t>(
          to - from < blockBytes_ ? to - from : blockBytes_);
      copyFrom(source, from, size);
      from += size;
      continue;
    }
    if (to - from < want) break;  // not a whole block
    const size_t look = want < kLook ? want : kLook;
    look_.resize(look);
    size_t got = 0;
    std::string error;
    if (!source.readAt(from + want - look, look_.data(), look, &got, &error) ||
        got < look) {
      // The file shrank, or cannot be read: read here as it comes.
      copyFrom(source, from, want);
      from += want;
      continue;
    }
    size_t end = look;
    while (end > 0 && look_[end - 1] != '\n') --end;
    if (end == 0) {
      copyFrom(source, from, want);
      from += want;
      continue;
    }
    const size_t size = want - look + end;
    sendAt(source, from, size);
    from += size;
  }
  return from;
}
