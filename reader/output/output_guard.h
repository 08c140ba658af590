// output_guard.h: the files a command would write, refused where they are
// its inputs, standard output, each other, or hold anything but output of
// their kind, and opened before anything is read.
#ifndef TARQUELLON_READER_OUTPUT_OUTPUT_GUARD_H_
#define TARQUELLON_READER_OUTPUT_OUTPUT_GUARD_H_

#include <string>

#include "reader/options/read_command.h"
#include "reader/output/output_file.h"

// Where a file the command writes (the picture, the page, the trend's CSV,
// the test results, the metrics) is one of its inputs or baselines, by any
// name: the command becomes a usage error that says which.
void refuseOutputOverInput(ReadCommand *command);

// Where standard output is a file or pipe that is also one of the inputs
// or baselines: "NAME is both input and output"; else "".
std::string standardOutputOverInput(const ReadCommand &command);

// The files a run writes beside standard output.
struct OutputFiles {
  OutputFile picture;
  OutputFile summary;
  OutputFile page;
  OutputFile junit;
  OutputFile metrics;
};

// Opens each file the command writes (OutputFile::open), before anything
// is read: "" where every one is, else why the first cannot be, and none
// is left open. Refused: a path that names anything but a regular file (a
// folder, a device, a pipe, a link to one), standard output, the same file
// as another output, or a file that holds anything but output of its kind.
std::string openOutputFiles(const ReadCommand &command, OutputFiles *files);

#endif  // TARQUELLON_READER_OUTPUT_OUTPUT_GUARD_H_
