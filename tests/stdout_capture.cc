// stdout_capture.cc: redirects descriptor 1 to a file and back.
#include "tests/stdout_capture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "gtest/gtest.h"

namespace {
std::atomic<int> captureCount{0};
}  // namespace

StdoutCapture::StdoutCapture()
    // The pid keeps test processes that run at once (ctest -j) apart.
    : path_(testing::TempDir() + "tarquellon_stdout_" +
            std::to_string(getpid()) + "_" + std::to_string(captureCount++) +
            ".txt") {
  std::fflush(stdout);
  captureFd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  if (captureFd_ < 0) ADD_FAILURE() << "cannot create " << path_;
  savedStdout_ = dup(1);
  dup2(captureFd_, 1);
}

StdoutCapture::~StdoutCapture() { finish(); }

size_t StdoutCapture::bytesSoFar() {
  std::fflush(stdout);
  struct stat status {};
  fstat(captureFd_, &status);
  return static_cast<size_t>(status.st_size);
}

std::string StdoutCapture::finish() { return end(std::ios::in); }

std::string StdoutCapture::finishBytes() {
  return end(std::ios::in | std::ios::binary);
}

std::string StdoutCapture::end(std::ios::openmode mode) {
  if (finished_) return "";
  finished_ = true;
  std::fflush(stdout);
  dup2(savedStdout_, 1);
  close(savedStdout_);
  close(captureFd_);
  // Read back as text, the "\r\n" that text-mode standard output writes on
  // Windows for each "\n" reads as "\n" again.
  std::ifstream file(path_, mode);
  std::stringstream text;
  text << file.rdbuf();
  file.close();
  std::remove(path_.c_str());
  return text.str();
}
