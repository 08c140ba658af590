// guarded_bytes_test_util.h: bytes that end hard against a page no one may
// touch.
#ifndef TARQUELLON_SURVEY_GUARDED_BYTES_TEST_UTIL_H_
#define TARQUELLON_SURVEY_GUARDED_BYTES_TEST_UTIL_H_

#include <cstddef>
#include <string>

// Reading or writing one byte past the end faults at once, on every target
// and without a sanitizer.
class GuardedBytes {
 public:
  explicit GuardedBytes(size_t size);
  explicit GuardedBytes(const std::string &text);
  ~GuardedBytes();
  GuardedBytes(const GuardedBytes &) = delete;
  GuardedBytes &operator=(const GuardedBytes &) = delete;

  char *data() { return data_; }
  size_t size() const { return size_; }

 private:
  void *mapping_ = nullptr;
  size_t mappingSize_ = 0;
  char *data_ = nullptr;
  size_t size_ = 0;
};

// Each platform's: size bytes of readable, writable pages followed by one
// no-access page; answers the start of the mapping and its whole size.
void *mapWithGuardPage(size_t size, size_t *mappingSize);
void unmapWithGuardPage(void *mapping, size_t mappingSize);
size_t guardPageSize();

#endif  // TARQUELLON_SURVEY_GUARDED_BYTES_TEST_UTIL_H_
