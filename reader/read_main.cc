// read_main.cc: tarquellon-read, which reads logs of free address-space
// reports.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "reader/binary_input.h"
#include "reader/log_reader.h"
#include "reader/presenter.h"
#include "reader/read_options.h"

#ifndef TARQUELLON_VERSION
#error "the build names the version"
#endif

namespace {

constexpr size_t kChunk = 1 << 20;

void write(FILE *stream, const std::string &text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

// Feeds the file at path (standard input for "-") to reader; false with a
// line on standard error where it cannot be read.
bool readInto(LogReader *reader, const std::string &path,
              std::vector<char> *chunk) {
  FILE *file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    write(stderr, "tarquellon-read: cannot open " + path + ": " +
                      std::strerror(errno) + "\n");
    return false;
  }
  reader->beginFile(path);
  size_t got = 0;
  while ((got = std::fread(chunk->data(), 1, chunk->size(), file)) > 0) {
    reader->feed(chunk->data(), got);
  }
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  reader->endFile();
  if (file != stdin) std::fclose(file);
  if (failed) {
    write(stderr, "tarquellon-read: cannot read " + path + ": " +
                      std::strerror(error) + "\n");
  }
  return !failed;
}

bool writeFile(const std::string &path, const std::string &text) {
  FILE *file = std::fopen(path.c_str(), "wb");
  bool written = file != nullptr &&
                 std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (file != nullptr && std::fclose(file) != 0) written = false;
  if (!written) {
    write(stderr, "tarquellon-read: cannot write " + path + ": " +
                      std::strerror(errno) + "\n");
  }
  return written;
}

}  // namespace

int main(int argc, char **argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0),
                                           argv + argc);
  const ReadCommand command =
      parseReadCommand(arguments, std::getenv("COLUMNS"));
  switch (command.action) {
    case ReadAction::usageError:
      write(stderr, "tarquellon-read: " + command.error +
                        "; see tarquellon-read --help\n");
      return 2;
    case ReadAction::help:
      write(stdout, readUsage());
      return std::fflush(stdout) == 0 ? 0 : 2;
    case ReadAction::version:
      write(stdout,
            std::string("tarquellon-read ") + TARQUELLON_VERSION + "\n");
      return std::fflush(stdout) == 0 ? 0 : 2;
    case ReadAction::read:
      break;
  }
  readStdinAsBytes();
  static char outBuffer[1 << 16];
  std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);
  Presenter presenter(
      command.options, [](const std::string &text) { write(stdout, text); },
      [](const std::string &text) {
        std::fflush(stdout);
        write(stderr, text);
      });
  LogReader reader(&presenter);
  std::vector<char> chunk(kChunk);
  bool allRead = true;
  std::string title;
  for (const std::string &path : command.files) {
    if (!readInto(&reader, path, &chunk)) allRead = false;
    title +=
        (title.empty() ? "" : ", ") + (path == "-" ? "standard input" : path);
  }
  presenter.finish();
  bool written = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  if (!written) {
    write(stderr,
          std::string("tarquellon-read: cannot write standard output: ") +
              std::strerror(errno) + "\n");
  }
  if (!command.options.svgPath.empty() &&
      !writeFile(command.options.svgPath, presenter.svg(title))) {
    written = false;
  }
  if (!allRead || !written || presenter.anyNotWhole()) return 2;
  return presenter.crossedThreshold() ? 1 : 0;
}
