// process_args_windows.cc: the process's arguments as the C run-time split
// its command line.
#include <cstdlib>

#include "standin/process_args.h"

int processArgumentCount() { return __argc - 1; }
