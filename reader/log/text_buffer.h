// text_buffer.h: bytes kept at a capacity fixed beforehand.
#ifndef TARQUELLON_READER_LOG_TEXT_BUFFER_H_
#define TARQUELLON_READER_LOG_TEXT_BUFFER_H_

#include <cstddef>
#include <cstring>
#include <memory>

// Bytes kept at a capacity fixed beforehand, which may be filled where they
// are kept (a read straight into them): resize() does not clear them, and
// capacity that is never filled takes no memory.
class TextBuffer {
 public:
  void reserve(size_t capacity) {
    if (capacity <= capacity_) return;
    std::unique_ptr<char[]> bytes(new char[capacity]);
    if (size_ > 0) std::memcpy(bytes.get(), bytes_.get(), size_);
    bytes_ = std::move(bytes);
    capacity_ = capacity;
  }
  char *data() { return bytes_.get(); }
  const char *data() const { return bytes_.get(); }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  // Up to the capacity; bytes from the old size on are as they were
  // written there.
  void resize(size_t size) { size_ = size; }
  void clear() { size_ = 0; }
  // Within the capacity; data may lie in the buffer past its size.
  void append(const char *data, size_t size) {
    std::memmove(bytes_.get() + size_, data, size);
    size_ += size;
  }

 private:
  std::unique_ptr<char[]> bytes_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

#endif  // TARQUELLON_READER_LOG_TEXT_BUFFER_H_
