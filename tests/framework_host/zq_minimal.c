/* zq_minimal.c: the smallest host library that serves the module, built in
 * place of the framework's own to show that the module builds and runs
 * against any library that answers host/zq.h. zqMain runs one session with
 * no options: meta-type set-up, check-in, one firing, check-out. The
 * allocation-error flag is set where ZQ_ALLOC_ERROR is set and not "0".
 * Standard output is never flushed by this host; where ZQ_DIE_AFTER_FIRING
 * is set, the process is killed after the firing, as a process that dies of
 * the failure the report tells of: what reaches the output then is what the
 * module wrote out itself. Written in C99, so that the header is shown to be
 * C too. */
#ifndef _WIN32
#define _POSIX_C_SOURCE 200809L /* kill, in strict C99 */
#endif

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

#include "host/zq.h"

struct zqMetaType {
  int unused;
};
struct zqPort {
  int unused;
};
struct zqDatum {
  int unused;
};

const zqMetaType zq_zqMetaTypeMetaType = {0};
const zqMetaType zq_zqParameterMetaType = {0};

static const zqComputeFunc *funcTable;
static zqMetaTypeInitHook metaTypeInit;
static zqPortCheckOutHook portCheckOut;
static zqPortCheckInHook portCheckIn;
static zqPort dumpPort;
static zqDatum dumpDatum;

void set_zq_FuncTable(const zqComputeFunc *table) { funcTable = table; }
void set_zq_HookTable(const uint32_t *table) { (void)table; }
void set_zqModuleMetaTypeInit(zqMetaTypeInitHook hook) { metaTypeInit = hook; }
void set_zqPortCheckOut(zqPortCheckOutHook hook) { portCheckOut = hook; }
void set_zqPortCheckIn(zqPortCheckInHook hook) { portCheckIn = hook; }

const char *zqModuleNameGet(void) { return "Tarquellon"; }
void zqModAlert(const char *message) {
  fprintf(stderr, "alert: %s\n", message);
}
void zqVerifyVersion(int major, int minor) { (void)major, (void)minor; }
int zqMetaTypeAdd(const zqMetaType *type) { return type == NULL; }
zqPort *zqInputPortOpen(const char *name) {
  return strcmp(name, "Dump") == 0 ? &dumpPort : NULL;
}
const zqDatum *zqInputDataGet(zqPort *port) {
  return port == &dumpPort ? &dumpDatum : NULL;
}
int zqDataAllocErrorGet(void) {
  const char *flag = getenv("ZQ_ALLOC_ERROR");
  return flag != NULL && *flag != '\0' && strcmp(flag, "0") != 0;
}

/* Ends the process at once, with nothing flushed: SIGKILL, or on Windows
 * TerminateProcess with status 137, as a shell shows SIGKILL. */
static void dieAtOnce(void) {
#ifdef _WIN32
  TerminateProcess(GetCurrentProcess(), 137);
#else
  kill(getpid(), SIGKILL);
#endif
}

int zqMain(int argc, char **argv, char **envp) {
  int result = 0;
  int flags = 0;
  int status;
  (void)argc, (void)argv, (void)envp;
  if (funcTable == NULL || funcTable[0] == NULL) return 1;
  if (metaTypeInit != NULL) metaTypeInit();
  if (portCheckIn != NULL && (status = portCheckIn(1, 0, &flags)) != 0) {
    result = status;
  } else {
    if ((status = funcTable[0]()) != 0) result = status;
    if (getenv("ZQ_DIE_AFTER_FIRING") != NULL) dieAtOnce();
  }
  if (portCheckOut != NULL && (status = portCheckOut()) != 0) result = status;
  return result;
}
