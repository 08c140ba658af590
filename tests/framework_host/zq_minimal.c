/* zq_minimal.c: the smallest host library that serves the module, built in
 * place of the framework's own to show that the module builds and runs
 * against any library that answers host/zq.h. zqMain runs one session with
 * no options: meta-type set-up, check-in, one firing, check-out. The
 * allocation-error flag is set where ZQ_ALLOC_ERROR is set and not "0".
 * Written in C99, so that the header is shown to be C too. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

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

int zqMain(int argc, char **argv, char **envp) {
  int result = 0;
  int flags = 0;
  int status;
  (void)argc, (void)argv, (void)envp;
  if (funcTable == NULL || funcTable[0] == NULL) return 1;
  if (metaTypeInit != NULL) metaTypeInit();
  if (portCheckIn != NULL && (status = portCheckIn(1, 0, &flags)) != 0) {
    result = status;
  } else if ((status = funcTable[0]()) != 0) {
    result = status;
  }
  if (portCheckOut != NULL && (status = portCheckOut()) != 0) result = status;
  return fflush(stdout) == 0 ? result : 1;
}
