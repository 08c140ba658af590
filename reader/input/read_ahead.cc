// read_ahead.cc: two buffers, a thread filling them, the caller emptying
// them in turn.
#include "reader/input/read_ahead.h"

ReadAhead::ReadAhead(ByteSource *source, size_t bytes) : source_(source) {
  for (Slot &slot : slots_) slot.buffer.resize(bytes);
  // Started last, since run() uses the sized buffers at once. The source must outlive this object,
  // as the thread reads from it until joined.
  thread_ = std::thread(&ReadAhead::run, this);
}

ReadAhead::~ReadAhead() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

ReadResult ReadAhead::next(int idleMilliseconds, const char **text, size_t *got,
                           std::string *error) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The caller may use *text until it calls again, so the slot is given back here and not when it
  // was handed out.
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
  // taken_ stays false, so a slot holding an end or error remains at the head and later calls get
  // the same answer.
  if (slot.result != ReadResult::data) {
    *error = slot.error;
    return slot.result;
  }
  *text = slot.buffer.data();
  *got = slot.got;
  taken_ = true;
  return ReadResult::data;
}

bool ReadAhead::backlogged(size_t bytes) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const Slot &after = slots_[1 - head_];
  // Both slots count as filled while the caller still holds the head one.
  return filled_ == 2 && after.result == ReadResult::data && after.got >= bytes;
}

void ReadAhead::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || filled_ < 2; });
    if (stopping_) return;
    // next() moves head_ on and lowers filled_ together, so this index stays right while the lock
    // is released for the read.
    Slot &slot = slots_[(head_ + filled_) % 2];
    lock.unlock();
    ReadResult result = ReadResult::idle;
    for (bool stop = false; result == ReadResult::idle && !stop;) {
      result = source_->read(slot.buffer.data(), slot.buffer.size(), kStopLook,
                             &slot.got, &slot.error);
      // Set again on each try, so the time kept is that of the read that ended the wait.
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
