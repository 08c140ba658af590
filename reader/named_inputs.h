// named_inputs.h: the logs a command names as runs, each file once: a
// file named twice, by one name or two, is one run.
#ifndef TARQUELLON_READER_NAMED_INPUTS_H_
#define TARQUELLON_READER_NAMED_INPUTS_H_

#include <string>
#include <vector>

#include "reader/options/read_command.h"

// Where the files are runs (--runs, --baseline), leaves out of the FILEs,
// and of the --baseline files, each that names a file named before it in
// the same list (standard input too); returns a line for standard error
// for each one left out, "" where none was. Other reads take every FILE as
// named.
std::string readEachFileOnce(ReadCommand *command);

// Rotated files named as logrotate names them (F, F.1, F.2.gz, and
// F-YYYYMMDD[.gz]), in whatever order they are named (a glob lists them
// newest first), read oldest first: the files of each F in the places they
// were named in; where the files are runs, as named. Returns the line for
// standard error that says so where the order changed, else "".
std::string readRotatedOldestFirst(ReadCommand *command);

#endif  // TARQUELLON_READER_NAMED_INPUTS_H_
