// process_args_windows.cc: the process's own name, as the C run-time split
// its command line.
#include <cstdlib>
#include <cstring>

#include "standin/process_args.h"

// mingw-w64's start-up code hands main a copy of __argv, so the address
// cannot tell; the C run-time's own count can, and reads nothing from
// outside the process: with no arguments, the lone string is the name.
bool isProgramName(const char *arg) { return arg != nullptr && __argc <= 1; }

const char *programName() {
  static char name[260] = "";
  if (name[0] != '\0') return name;
  const char *path =
      __argv != nullptr && __argv[0] != nullptr ? __argv[0] : "tarquellon";
  const char *base = path;
  for (const char *c = path; *c != '\0'; ++c) {
    if (*c == '\\' || *c == '/' || *c == ':') base = c + 1;
  }
  std::strncpy(name, base, sizeof name - 1);
  const size_t length = std::strlen(name);
  if (length > 4 && _stricmp(name + length - 4, ".exe") == 0) {
    name[length - 4] = '\0';
  }
  return name;
}
