// output_guard.h: the files a command would write, refused where they are
// its inputs or hold anything but output of their kind.
#ifndef TARQUELLON_READER_OUTPUT_GUARD_H_
#define TARQUELLON_READER_OUTPUT_GUARD_H_

#include <string>

#include "reader/options/read_command.h"

// Where a file the command writes (the picture, the page, the trend's CSV,
// the test results) is one of its inputs, by any name: the command becomes
// a usage error that says which.
void refuseOutputOverInput(ReadCommand *command);

// Why a file the command writes may not go where it is named: a file is
// there that does not hold output of its kind already (a log, a folder, a
// device); "" where every one may.
std::string refusedOutputFile(const ReadCommand &command);

#endif  // TARQUELLON_READER_OUTPUT_GUARD_H_
