// threaded_lines_workers.cc: ThreadedLines' workers, each one's loop, and
// the blocks they read into and are given back.
#include <algorithm>
#include <utility>

#include "reader/log/threaded_lines.h"

ThreadedLines::~ThreadedLines() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    for (const std::unique_ptr<Worker> &worker : crew_)
      worker->ready.notify_one();
  }
  for (std::thread &worker : workers_) worker.join();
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
