// refused_mmap_test_util.h: runs a piece of a survey test in a child
// process under a filter that refuses mmap calls, so that the test binary
// itself is never filtered.
#ifndef TARQUELLON_SURVEY_REFUSED_MMAP_TEST_UTIL_H_
#define TARQUELLON_SURVEY_REFUSED_MMAP_TEST_UTIL_H_

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include "gtest/gtest.h"
#include "tests/mmap_filter_linux.h"

template <typename Result>
struct RefusedRun {
  std::string skipped;  // why no filter could be installed, or empty
  Result result;
};

namespace refused {

// The child's status where it could not install the filter.
constexpr int kNoFilter = 77;

inline void writeAll(int fd, const void *bytes, size_t size) {
  const char *at = static_cast<const char *>(bytes);
  while (size > 0) {
    const ssize_t wrote = write(fd, at, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) _exit(1);
    at += wrote;
    size -= static_cast<size_t>(wrote);
  }
}

}  // namespace refused

// Runs fn in a child process under refusal and answers what it returned.
// Whatever fn prints goes where this process's standard output goes. fn
// runs under the filter with nothing else around it, so it may be one
// that refuses every mmap: it must not take heap memory that the
// allocator would have to map.
template <typename Fn>
auto underRefusal(const MmapRefusal &refusal, Fn fn)
    -> RefusedRun<decltype(fn())> {
  using Result = decltype(fn());
  static_assert(std::is_trivially_copyable_v<Result>);
  RefusedRun<Result> run{"", Result{}};
  // cmake/qemu-run says when a test runs there. A child forked under
  // qemu-user 7.2 spins before its first call, and no filter would reach
  // the host's calls anyway.
  if (std::getenv("TARQUELLON_QEMU_USER") != nullptr) {
    run.skipped = "qemu-user passes no seccomp filter on to its host";
    return run;
  }
  int ends[2];
  if (pipe(ends) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return run;
  }
  std::fflush(nullptr);  // else the child would write this process's text too
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    if (const char *whyNot = refuseMmap(refusal)) {
      refused::writeAll(ends[1], whyNot, std::strlen(whyNot));
      _exit(refused::kNoFilter);
    }
    const Result result = fn();
    std::fflush(stdout);
    refused::writeAll(ends[1], &result, sizeof result);
    _exit(0);
  }
  close(ends[1]);
  std::string got;
  char buffer[4096];
  for (ssize_t count = 1; child > 0 && count != 0;) {
    count = read(ends[0], buffer, sizeof buffer);
    if (count > 0) got.append(buffer, static_cast<size_t>(count));
    if (count < 0 && errno != EINTR) break;
  }
  close(ends[0]);
  if (child < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return run;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == refused::kNoFilter) {
    run.skipped = "a seccomp filter cannot be installed here: " + got;
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
             got.size() != sizeof(Result)) {
    ADD_FAILURE() << "the filtered child ended with status 0x" << std::hex
                  << status << " and " << std::dec << got.size()
                  << " bytes of answer";
  } else {
    std::memcpy(&run.result, got.data(), sizeof(Result));
  }
  return run;
}

#endif  // TARQUELLON_SURVEY_REFUSED_MMAP_TEST_UTIL_H_
