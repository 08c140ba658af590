/* zq.h: the host framework interface that a module calls.
 *
 * Conventions:
 * - Every name carries the zq prefix. Registration calls are set_ followed by
 *   the prefixed hook name; objects the host exports repeat the prefix.
 * - Registration calls are made before zqMain; every other call is made from
 *   inside a hook or the compute function while zqMain runs, one call into
 *   the module at a time. The host makes no call from another thread.
 * - Strings are NUL-terminated byte strings. Strings the host hands out
 *   (zqModuleNameGet) stay the host's; the module keeps none past the call.
 * - Port handles and data are one word each and opaque to the module.
 * - Module statuses are ints: 0 for success, 3 for a failed allocation.
 * - Tables and hooks registered with the host must live as long as zqMain
 *   runs; the host keeps their addresses and never writes through them.
 */
#ifndef TARQUELLON_HOST_ZQ_H_
#define TARQUELLON_HOST_ZQ_H_

#include <stdint.h>

#if defined(_WIN32)
#if defined(ZQ_BUILDING_HOST)
#define ZQ_API __declspec(dllexport)
#else
#define ZQ_API __declspec(dllimport)
#endif
#else
#define ZQ_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The module's compute function: called when the module fires. */
typedef int (*zqComputeFunc)(void);
/* Hooks the host calls while zqMain runs. */
typedef void (*zqMetaTypeInitHook)(void);
typedef int (*zqPortCheckOutHook)(void);
typedef int (*zqPortCheckInHook)(int count, int second, int *flags);

typedef struct zqMetaType zqMetaType;
typedef struct zqPort zqPort;   /* an input port, as the host knows it */
typedef struct zqDatum zqDatum; /* one datum waiting on a port */

/* Registration, before zqMain. The function table is two pointer-sized
 * words: the compute function, then 0. The hook table is three 32-bit words. */
ZQ_API void set_zq_FuncTable(const zqComputeFunc *table);
ZQ_API void set_zq_HookTable(const uint32_t *table);
ZQ_API void set_zqModuleMetaTypeInit(zqMetaTypeInitHook hook);
ZQ_API void set_zqPortCheckOut(zqPortCheckOutHook hook);
ZQ_API void set_zqPortCheckIn(zqPortCheckInHook hook);

/* Runs the host's main loop with the module's command line (without the
 * program's own name when there are arguments). Its result is the exit
 * status of the process. */
ZQ_API int zqMain(int argc, char **argv, char **envp);

/* The name of the module the host is serving; the string is the host's. */
ZQ_API const char *zqModuleNameGet(void);
/* Shows a message to the user. */
ZQ_API void zqModAlert(const char *message);
/* Checks that the host offers interface version major.minor. */
ZQ_API void zqVerifyVersion(int major, int minor);
/* Registers a meta type for the module; 0 when it was registered. */
ZQ_API int zqMetaTypeAdd(const zqMetaType *type);
ZQ_API extern const zqMetaType zq_zqMetaTypeMetaType;
ZQ_API extern const zqMetaType zq_zqParameterMetaType;

/* Looks an input port up by name. */
ZQ_API zqPort *zqInputPortOpen(const char *name);
/* Takes the datum waiting on a port. */
ZQ_API const zqDatum *zqInputDataGet(zqPort *port);
/* Nonzero when the host failed to allocate data. */
ZQ_API int zqDataAllocErrorGet(void);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TARQUELLON_HOST_ZQ_H_ */
