// read_usage.h: what tarquellon-read says of its own command line.
#ifndef TARQUELLON_READER_OPTIONS_READ_USAGE_H_
#define TARQUELLON_READER_OPTIONS_READ_USAGE_H_

#include <string>

// The text of --help.
std::string readUsage();

// What is said once on standard error where no FILE was named and standard
// input is a terminal, which would otherwise wait in silence; endKeys: the
// keys that end the input there ("Ctrl-D").
std::string terminalInputNotice(const std::string &endKeys);

#endif  // TARQUELLON_READER_OPTIONS_READ_USAGE_H_
