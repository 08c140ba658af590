// host_options.h: the stand-in host's own command line.
#ifndef TARQUELLON_STANDIN_HOST_OPTIONS_H_
#define TARQUELLON_STANDIN_HOST_OPTIONS_H_

#include <cstddef>

#include "command_line/usage_message.h"

constexpr unsigned long kMostFires = 1000000;
constexpr unsigned long kLongestIntervalMs = 3600000;
// The room for the module name the host serves, its NUL included.
constexpr size_t kLongestModuleName = 1024;

struct HostOptions {
  unsigned long fires = 1;
  unsigned long intervalMs = 0;
  // Strings point into the command line, which outlives the session: the
  // host takes no heap memory for them.
  bool hasInput = false;
  const char *inputPath = "";
  bool allocError = false;
  const char *moduleName = "Tarquellon";
  bool trace = false;
  bool help = false;     // --help or -h
  bool version = false;  // --version
};

// One line that names the option or value at fault, in storage of its own:
// a bad command line is reported also where memory has run out.
using HostOptionsError = UsageMessage;

// Parses argv[0..argc). When firstIsProgramName, argv[0] is the program's
// name and not an option. Answers true on success, else false with the
// line in *error. Takes no heap memory and throws nothing.
bool parseHostOptions(int argc, const char *const *argv,
                      bool firstIsProgramName, HostOptions *options,
                      HostOptionsError *error);

// The text of --help.
const char *hostUsage();

#endif  // TARQUELLON_STANDIN_HOST_OPTIONS_H_
