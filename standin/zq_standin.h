/* zq_standin.h: the controls of our stand-in for the host library, for tests.
 *
 * These calls are not part of the host interface (zq.h) and a module never
 * makes them; they let a test set what the host answers and see which host
 * calls the module made, in order. Same conventions as zq.h: C linkage,
 * NUL-terminated strings, the stand-in keeps what it is given by copy.
 */
#ifndef TARQUELLON_STANDIN_ZQ_STANDIN_H_
#define TARQUELLON_STANDIN_ZQ_STANDIN_H_

#include <stddef.h>

#include "host/zq.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Forgets every registration and recorded call, clears the allocation-error
 * flag, empties the datum and serves "Tarquellon" again. */
ZQ_API void zqStandInReset(void);
/* What zqDataAllocErrorGet answers from now on: any int, 0 for none. */
ZQ_API void zqStandInSetAllocError(int value);
/* The datum on "Dump" becomes a copy of size bytes; 0 when it could not be
 * allocated (the allocation-error flag is then set and the datum empty). */
ZQ_API int zqStandInSetDatum(const void *bytes, size_t size);
/* What zqModuleNameGet answers; a null name makes it answer null. */
ZQ_API void zqStandInSetModuleName(const char *name);

/* The calls the module made since the last reset, one text each, such as
 * "zqInputPortOpen(\"Dump\")". Index from 0; null past the end. */
ZQ_API size_t zqStandInCallCount(void);
ZQ_API const char *zqStandInCall(size_t index);
/* Called with each call's text as it is made (null to stop). */
typedef void (*zqStandInObserver)(const char *call, void *context);
ZQ_API void zqStandInObserve(zqStandInObserver observer, void *context);

/* What the module registered. */
ZQ_API const zqComputeFunc *zqStandInFuncTable(void);
ZQ_API const uint32_t *zqStandInHookTable(void);
ZQ_API zqMetaTypeInitHook zqStandInMetaTypeInitHook(void);
ZQ_API zqPortCheckOutHook zqStandInPortCheckOutHook(void);
ZQ_API zqPortCheckInHook zqStandInPortCheckInHook(void);

/* Makes the next zqMain keep its arguments and answer result at once, with
 * no session. */
ZQ_API void zqStandInScriptMain(int result);
ZQ_API int zqStandInMainArgc(void);
ZQ_API const char *zqStandInMainArg(int index);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TARQUELLON_STANDIN_ZQ_STANDIN_H_ */
