// process_args.h: what the process itself was started with.
#ifndef TARQUELLON_STANDIN_PROCESS_ARGS_H_
#define TARQUELLON_STANDIN_PROCESS_ARGS_H_

// How many arguments the process was started with, its own name not
// counted; -1 when that cannot be found out.
int processArgumentCount();

#endif  // TARQUELLON_STANDIN_PROCESS_ARGS_H_
