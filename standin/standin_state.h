// standin_state.h: what the stand-in host holds between calls.
#ifndef TARQUELLON_STANDIN_STANDIN_STATE_H_
#define TARQUELLON_STANDIN_STANDIN_STATE_H_

#include <cstddef>
#include <string>
#include <vector>

#include "command_line/usage_message.h"
#include "host/zq.h"
#include "standin/host_options.h"
#include "standin/zq_standin.h"

// The datum's bytes, from malloc: where there is no room, the host learns it
// from an answer, not from an exception (which itself needs memory to
// throw).
struct zqDatum {
  unsigned char *bytes = nullptr;
  size_t size = 0;
  size_t capacity = 0;  // the bytes allocated, size of them in use
};

// Empties datum and gives its memory back.
void clearDatum(zqDatum *datum);
// Appends size bytes to datum; false, with the datum as it was, where there
// is no room for them.
bool appendToDatum(zqDatum *datum, const void *bytes, size_t size);

struct zqPort {
  const char *name;
  zqDatum datum;
};

// The longest text of one call (an alert's message is cut there): the room
// of every message the host formats. And how many calls the program keeps
// to show late.
constexpr size_t kCallTextSize = kMessageSize;
constexpr size_t kEarlyCalls = 16;

struct StandInState {
  const zqComputeFunc *funcTable = nullptr;
  const uint32_t *hookTable = nullptr;
  zqMetaTypeInitHook metaTypeInit = nullptr;
  zqPortCheckOutHook portCheckOut = nullptr;
  zqPortCheckInHook portCheckIn = nullptr;

  zqPort dumpPort{"Dump", {}};
  int allocError = 0;  // what zqDataAllocErrorGet answers
  bool servesNullName = false;
  // A copy, cut to the room the options allow, so that serving a name takes
  // no heap memory.
  char moduleName[kLongestModuleName] = "Tarquellon";

  // The record of calls. A test (zqStandInReset) has every call kept; the
  // program keeps only its first kEarlyCalls, the registrations that
  // --trace shows once it has read its options, in storage of its own, so
  // that the host takes nothing per call however long it runs.
  bool keepEveryCall = false;
  std::vector<std::string> calls;
  char earlyCalls[kEarlyCalls][kCallTextSize] = {};
  size_t earlyCallCount = 0;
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
void traceCall(const char *call);

// Records one host call the module made, with printf's format, shows it on
// standard error when tracing, and tells the observer. Takes no heap
// memory unless a test keeps every call.
void recordCall(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The calls kept so far, in order.
size_t keptCallCount();
const char *keptCall(size_t index);

#endif  // TARQUELLON_STANDIN_STANDIN_STATE_H_
