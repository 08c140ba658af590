// process_args_linux.cc: the process's own name, as glibc keeps it.
#include <errno.h>  // program_invocation_name, a GNU extension

#include "standin/process_args.h"

// glibc sets program_invocation_name to main's argv[0] itself, also when
// the dynamic loader started the program and took its own arguments away.
bool isProgramName(const char *arg) {
  return arg != nullptr && arg == program_invocation_name;
}

const char *programName() { return program_invocation_short_name; }
