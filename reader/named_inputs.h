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

#endif  // TARQUELLON_READER_NAMED_INPUTS_H_
