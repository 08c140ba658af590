// standin_state.h: what the stand-in host holds between calls.
#ifndef TARQUELLON_HOST_STANDIN_STATE_H_
#define TARQUELLON_HOST_STANDIN_STATE_H_

#include <cstddef>
#include <string>
#include <vector>

#include "host/zq.h"
#include "host/zq_standin.h"

struct zqDatum {
  std::vector<unsigned char> bytes;
};

struct zqPort {
  const char *name;
  zqDatum datum;
};

struct StandInState {
  const zqComputeFunc *funcTable = nullptr;
  const uint32_t *hookTable = nullptr;
  zqMetaTypeInitHook metaTypeInit = nullptr;
  zqPortCheckOutHook portCheckOut = nullptr;
  zqPortCheckInHook portCheckIn = nullptr;

  zqPort dumpPort{"Dump", {}};
  int allocError = 0;  // what zqDataAllocErrorGet answers
  bool servesNullName = false;
  std::string moduleName = "Tarquellon";

  std::vector<std::string> calls;
  zqStandInObserver observer = nullptr;
  void *observerContext = nullptr;
  bool trace = false;

  bool mainIsScripted = false;
  int scriptedMainResult = 0;
  std::vector<std::string> mainArgs;
};

StandInState &standIn();

// Shows one host call on standard error.
void traceCall(const std::string &call);

// Records one host call the module made, shows it on standard error when
// tracing, and tells the observer.
void recordCall(std::string call);

#endif  // TARQUELLON_HOST_STANDIN_STATE_H_
