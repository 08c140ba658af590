// failing_calloc_test_util.cc: counts callocs and fails them on request.
#include "module/failing_calloc_test_util.h"

#include <cstddef>

// Counts each wrapped calloc in one shared control, refused ones included, then answers null or
// passes the request to the real allocator.
CallocControl &callocControl() {
  static CallocControl control;
  return control;
}

extern "C" void *__real_calloc(size_t count, size_t size);

extern "C" void *__wrap_calloc(size_t count, size_t size) {
  CallocControl &control = callocControl();
  ++control.calls;
  return control.fail ? nullptr : __real_calloc(count, size);
}
