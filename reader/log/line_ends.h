// line_ends.h: the line ends of a text, found by one vector scan over it.
#ifndef TARQUELLON_READER_LOG_LINE_ENDS_H_
#define TARQUELLON_READER_LOG_LINE_ENDS_H_

#include <cstddef>
#include <cstdint>

// Writes the offset of each line end ('\n') in text[0, size), in order, to
// ends, which has room for size of them; returns the end of what it wrote.
// Reads no byte outside text[0, size). Each processor's file has its own
// (line_ends_sse2.cc, line_ends_neon.cc, or line_ends_plain.cc where
// neither is there), picked by the build.
uint32_t *findLineEnds(const char *text, uint32_t size, uint32_t *ends);

// The line ends of a text of any size, a window at a time, so that the
// offsets found stay few and in the processor's nearest cache while the
// lines are read from them:
//   LineEnds ends(text, size);
//   while (ends.next())
//     for (size_t i = 0; i < ends.count(); ++i) ... ends[i] ...
class LineEnds {
 public:
  static constexpr uint32_t kWindow = 2048;

  LineEnds(const char *text, size_t size) : text_(text), size_(size) {}
  // Scans the next window: false once the whole text is scanned.
  bool next() {
    if (scanned_ == size_) return false;
    base_ = scanned_;
    const size_t left = size_ - scanned_;
    const uint32_t window =
        left < kWindow ? static_cast<uint32_t>(left) : kWindow;
    count_ =
        static_cast<size_t>(findLineEnds(text_ + base_, window, ends_) - ends_);
    scanned_ += window;
    return true;
  }
  // The line ends in the window scanned last, as offsets in the text.
  size_t count() const { return count_; }
  size_t operator[](size_t i) const { return base_ + ends_[i]; }

 private:
  const char *text_;
  size_t size_;
  size_t scanned_ = 0;
  size_t base_ = 0;
  size_t count_ = 0;
  uint32_t ends_[kWindow];
};

#endif  // TARQUELLON_READER_LOG_LINE_ENDS_H_
