// guarded_bytes_test_util.cc: places the bytes at the end of their pages.
#include "survey/guarded_bytes_test_util.h"

#include <cstring>

#include "gtest/gtest.h"

// Maps the pages through the platform's functions, sets the bytes hard against the guard page, and
// unmaps them on destruction.
GuardedBytes::GuardedBytes(size_t size) : size_(size) {
  mapping_ = mapWithGuardPage(size, &mappingSize_);
  if (mapping_ == nullptr) {
    ADD_FAILURE() << "cannot map " << size << " guarded bytes";
    return;
  }
  // For 10 bytes and 4096-byte pages, 8192 - 4096 - 10 = 4086, so the last byte is at 4095.
  data_ = static_cast<char *>(mapping_) + mappingSize_ - guardPageSize() - size;
}

GuardedBytes::GuardedBytes(const std::string &text)
    : GuardedBytes(text.size()) {
  if (data_ != nullptr && !text.empty()) {
    std::memcpy(data_, text.data(), text.size());
  }
}

GuardedBytes::~GuardedBytes() {
  if (mapping_ != nullptr) unmapWithGuardPage(mapping_, mappingSize_);
}
