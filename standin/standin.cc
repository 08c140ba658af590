// standin.cc: our stand-in for the host library's calls, with a record of
// every call the module makes.
#include <cerrno>
#include <cstdio>
#include <new>
#include <string>
#include <utility>

#include "host/zq.h"
#include "standin/standin_state.h"
#include "standin/zq_standin.h"

struct zqMetaType {
  const char *name;
};

const zqMetaType zq_zqMetaTypeMetaType = {"zq_zqMetaTypeMetaType"};
const zqMetaType zq_zqParameterMetaType = {"zq_zqParameterMetaType"};

StandInState &standIn() {
  static StandInState state;
  return state;
}

bool flushOutput() {
  StandInState &state = standIn();
  const int errnoOfWrites = errno;
  errno = 0;
  const bool flushFailed = std::fflush(stdout) != 0;
  if ((flushFailed || std::ferror(stdout) != 0) && !state.outputLost) {
    state.outputLost = true;
    state.outputErrno = flushFailed ? errno : errnoOfWrites;
  }
  return !state.outputLost;
}

void traceCall(const std::string &call) {
  // The report is on standard output: flush it first so that a reader of
  // both streams sees the calls where they happened.
  flushOutput();
  std::fprintf(stderr, "zq: trace: %s\n", call.c_str());
}

void recordCall(std::string call) {
  StandInState &state = standIn();
  if (state.trace) traceCall(call);
  if (state.observer != nullptr)
    state.observer(call.c_str(), state.observerContext);
  state.calls.push_back(std::move(call));
}

namespace {

std::string quoted(const char *text) {
  return text == nullptr ? std::string("null")
                         : "\"" + std::string(text) + "\"";
}

}  // namespace

extern "C" {

void set_zq_FuncTable(const zqComputeFunc *table) {
  standIn().funcTable = table;
  recordCall("set_zq_FuncTable");
}

void set_zq_HookTable(const uint32_t *table) {
  standIn().hookTable = table;
  recordCall("set_zq_HookTable");
}

void set_zqModuleMetaTypeInit(zqMetaTypeInitHook hook) {
  standIn().metaTypeInit = hook;
  recordCall("set_zqModuleMetaTypeInit");
}

void set_zqPortCheckOut(zqPortCheckOutHook hook) {
  standIn().portCheckOut = hook;
  recordCall("set_zqPortCheckOut");
}

void set_zqPortCheckIn(zqPortCheckInHook hook) {
  standIn().portCheckIn = hook;
  recordCall("set_zqPortCheckIn");
}

const char *zqModuleNameGet(void) {
  recordCall("zqModuleNameGet");
  StandInState &state = standIn();
  return state.servesNullName ? nullptr : state.moduleName.c_str();
}

void zqModAlert(const char *message) {
  recordCall("zqModAlert(" + quoted(message) + ")");
  flushOutput();
  std::fprintf(stderr, "zq: alert: %s\n", message == nullptr ? "" : message);
}

void zqVerifyVersion(int major, int minor) {
  recordCall("zqVerifyVersion(" + std::to_string(major) + ", " +
             std::to_string(minor) + ")");
  if (major != 4 || minor > 0) {
    std::fprintf(stderr,
                 "zq: the module asks for host interface %d.%d; this host "
                 "offers 4.0\n",
                 major, minor);
  }
}

int zqMetaTypeAdd(const zqMetaType *type) {
  recordCall("zqMetaTypeAdd(" +
             std::string(type == nullptr ? "null" : type->name) + ")");
  return 0;
}

zqPort *zqInputPortOpen(const char *name) {
  recordCall("zqInputPortOpen(" + quoted(name) + ")");
  StandInState &state = standIn();
  if (name != nullptr && std::string(name) == state.dumpPort.name) {
    return &state.dumpPort;
  }
  return nullptr;
}

const zqDatum *zqInputDataGet(zqPort *port) {
  recordCall(std::string("zqInputDataGet(") +
             (port == nullptr ? "null" : quoted(port->name)) + ")");
  return port == nullptr ? nullptr : &port->datum;
}

int zqDataAllocErrorGet(void) {
  recordCall("zqDataAllocErrorGet");
  return standIn().allocError;
}

void zqStandInReset(void) {
  StandInState &state = standIn();
  const bool trace = state.trace;
  state = StandInState{};
  state.trace = trace;
}

void zqStandInSetAllocError(int value) { standIn().allocError = value; }

int zqStandInSetDatum(const void *bytes, size_t size) {
  std::vector<unsigned char> &datum = standIn().dumpPort.datum.bytes;
  datum.clear();
  try {
    const auto *from = static_cast<const unsigned char *>(bytes);
    datum.assign(from, from + size);
  } catch (const std::bad_alloc &) {
    datum.clear();
    datum.shrink_to_fit();
    standIn().allocError = 1;
    return 0;
  }
  return 1;
}

void zqStandInSetModuleName(const char *name) {
  StandInState &state = standIn();
  state.servesNullName = name == nullptr;
  state.moduleName = name == nullptr ? "" : name;
}

size_t zqStandInCallCount(void) { return standIn().calls.size(); }

const char *zqStandInCall(size_t index) {
  const auto &calls = standIn().calls;
  return index < calls.size() ? calls[index].c_str() : nullptr;
}

void zqStandInObserve(zqStandInObserver observer, void *context) {
  standIn().observer = observer;
  standIn().observerContext = context;
}

const zqComputeFunc *zqStandInFuncTable(void) { return standIn().funcTable; }
const uint32_t *zqStandInHookTable(void) { return standIn().hookTable; }
zqMetaTypeInitHook zqStandInMetaTypeInitHook(void) {
  return standIn().metaTypeInit;
}
zqPortCheckOutHook zqStandInPortCheckOutHook(void) {
  return standIn().portCheckOut;
}
zqPortCheckInHook zqStandInPortCheckInHook(void) {
  return standIn().portCheckIn;
}

void zqStandInScriptMain(int result) {
  standIn().mainIsScripted = true;
  standIn().scriptedMainResult = result;
}

int zqStandInMainArgc(void) {
  return static_cast<int>(standIn().mainArgs.size());
}

const char *zqStandInMainArg(int index) {
  const auto &args = standIn().mainArgs;
  return index >= 0 && static_cast<size_t>(index) < args.size()
             ? args[static_cast<size_t>(index)].c_str()
             : nullptr;
}

}  // extern "C"
