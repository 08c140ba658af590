// failing_calloc_test_util.h: the test binary's calloc, which a test can make
// fail.
#ifndef TARQUELLON_MODULE_FAILING_CALLOC_TEST_UTIL_H_
#define TARQUELLON_MODULE_FAILING_CALLOC_TEST_UTIL_H_

// The test binary is linked with --wrap=calloc: every calloc made by code
// linked into it (the module among it) comes here first.
struct CallocControl {
  bool fail = false;
  int calls = 0;
};

CallocControl &callocControl();

#endif  // TARQUELLON_MODULE_FAILING_CALLOC_TEST_UTIL_H_
