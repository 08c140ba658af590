// standin_state.h: what the stand-in host holds between calls.
#ifndef TARQUELLON_STANDIN_STANDIN_STATE_H_
#define TARQUELLON_STANDIN_STANDIN_STATE_H_

#include <cstddef>
#include <string>
#include <vector>

#include "host/zq.h"
#include "standin/zq_standin.h"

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
  // The first write to standard output that failed, and its errno (0 where
  // it is not known).
  bool outputLost = false;
  int outputErrno = 0;

  bool mainIsScripted = false;
  int scriptedMainResult = 0;
  std::vector<std::string> mainArgs;
};

StandInState &standIn();

// Flushes standard output; false once any write to it has failed. The first
// failure is kept in the state. A buffered stream fails at the flush, with
// errno set; msvcrt writes each line of a stream that is not a console at
// once, so there it is the write itself that fails, and the errno it left
// is taken where no flush fails.
bool flushOutput();

// Shows one host call on standard error.
void traceCall(const std::string &call);

// Records one host call the module made, shows it on standard error when
// tracing, and tells the observer.
void recordCall(std::string call);

#endif  // TARQUELLON_STANDIN_STANDIN_STATE_H_
