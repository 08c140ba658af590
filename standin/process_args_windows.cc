// process_args_windows.cc: the process's own name, as the C run-time split
// its command line.
#include <cstdlib>
#include <cstring>

#include "standin/process_args.h"

// msvcrt hands main its __argv.
bool isProgramName(const char *arg) {
  return arg != nullptr && __argv != nullptr && arg == __argv[0];
}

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
