// read_command.h: tarquellon-read's command line.
#ifndef TARQUELLON_READER_OPTIONS_READ_COMMAND_H_
#define TARQUELLON_READER_OPTIONS_READ_COMMAND_H_

#include <string>
#include <vector>

#include "reader/options/read_options.h"

enum class ReadAction { read, help, version, usageError };

constexpr unsigned kMostDefaultThreads = 8;
constexpr unsigned kMostThreads = 64;

struct ReadCommand {
  ReadAction action = ReadAction::read;
  ReadOptions options;
  std::vector<std::string> files;  // "-": standard input; none: it alone
  bool noFileNamed = false;        // standard input, as no FILE was named
  // The threads that read a file (not a pipe); 0: as many as there are
  // processors, at most kMostDefaultThreads.
  unsigned threads = 0;
  // --time=arrival: each report timed by when its opening line was read,
  // from a pipe or a terminal.
  bool timeByArrival = false;
  std::string error;  // for usageError: one line, what is wrong
};

// Reads argv[0..argc), the arguments after the program's name. columns is
// $COLUMNS, or null; it sets the chart's width (80 where it is not a number
// from 20).
ReadCommand parseReadCommand(int argc, const char *const *argv,
                             const char *columns);

#endif  // TARQUELLON_READER_OPTIONS_READ_COMMAND_H_
