// process_args.h: what the process itself was started with.
#ifndef TARQUELLON_STANDIN_PROCESS_ARGS_H_
#define TARQUELLON_STANDIN_PROCESS_ARGS_H_

// Whether arg, the lone string the module handed on, is the program's own
// name (main's argv[0]), which the module hands on only when it was started
// with no arguments. Nothing is read from /proc, which may be hidden, or
// its cmdline unreadable, and which does not tell a start through the
// dynamic loader: on Linux the string is recognised by its address, so that an
// argument that spells the program's name is still an argument; on Windows
// by the C run-time's count of arguments.
bool isProgramName(const char *arg);

// The program's name as it was run, without its folder (and, on Windows,
// its .exe), for the host's messages: "tarquellon".
const char *programName();

#endif  // TARQUELLON_STANDIN_PROCESS_ARGS_H_
