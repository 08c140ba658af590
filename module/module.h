// module.h: the module's entry points, as the host calls them.
#ifndef TARQUELLON_MODULE_MODULE_H_
#define TARQUELLON_MODULE_MODULE_H_

// Statuses the module answers the host.
constexpr int moduleStatusOk = 0;
constexpr int moduleStatusAllocFailed = 3;

// The name the host must serve for check-in to set up type checking.
extern const char moduleName[];
// The zero-filled 4-byte type-checking area: null until the first check-in
// for this module whose allocation succeeds, then never changed or freed.
extern void *typeCheckSpace;

// Fires the module: takes the datum on "Dump", prints the free address-space
// report (with an alert that says why where it stops short), and answers 3
// when the host failed to allocate data, else 0.
int moduleCompute();

// Asks for host interface 4.0 and registers the host's two meta types.
void moduleMetaTypeInit();
// Sets up typeCheckSpace when the host serves this module; 3 with an alert
// when it cannot be allocated. The arguments are not used.
int modulePortCheckIn(int count, int second, int *flags);
// Has no effect.
int modulePortCheckOut();

// The program's entry: registers the tables and hooks with the host, then
// runs zqMain with the command line less the program's own name (when there
// are arguments) and answers its result.
int moduleMain(int argc, char **argv, char **envp);

#endif  // TARQUELLON_MODULE_MODULE_H_
