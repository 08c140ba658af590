// standin.cc: our stand-in for the host library's calls, with a record of
// every call the module makes.
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "host/zq.h"
#include "standin/process_args.h"
#include "standin/standin_state.h"
#include "standin/zq_standin.h"

// Plays the host for the module out of one shared StandInState. The module's calls store its
// tables and hooks there or read back the name, port, datum and error flag that the zqStandIn
// functions can set. Each of the module's calls also goes through recordCall, which may trace it,
// show it to an observer and keep its text. keepEveryCall, switched on by zqStandInReset, selects
// whether the texts go to a growing list or a fixed array, and keptCall reads from the same one.
struct zqMetaType {
  const char *name;
};

const zqMetaType zq_zqMetaTypeMetaType = {"zq_zqMetaTypeMetaType"};
const zqMetaType zq_zqParameterMetaType = {"zq_zqParameterMetaType"};

// Built on the first call, so it is ready whichever file asks first. zqStandInReset assigns into
// this object, so references to it stay valid.
StandInState &standIn() {
  static StandInState state;
  return state;
}

// The bytes must be null or come from the malloc family, as those from appendToDatum do.
void clearDatum(zqDatum *datum) {
  std::free(datum->bytes);
  *datum = zqDatum{};
}

// On false the datum is unchanged and still owns its old block. The bytes must not lie inside the
// datum, since realloc may move it.
bool appendToDatum(zqDatum *datum, const void *bytes, size_t size) {
  if (size == 0) return true;
  // Compared by subtraction, because the sum itself could wrap round and look small.
  if (size > SIZE_MAX - datum->size) return false;
  const size_t needed = datum->size + size;
  if (needed > datum->capacity) {
    // Twice the room, so that a datum read in chunks takes a few
    // reallocations, not one a chunk, each of which may copy it whole (64
    // MiB in 64 KiB chunks took a minute under Wine); where twice cannot be
    // had, just enough.
    size_t capacity = datum->capacity <= SIZE_MAX / 2 ? datum->capacity * 2 : 0;
    // A full datum of 100 bytes grows to 200 for one more byte, but to 250 for 150 more.
    if (capacity < needed) capacity = needed;
    // Held apart from datum->bytes: a failed realloc leaves the old block alive, and its pointer
    // is needed for the second try and for freeing.
    void *grown = std::realloc(datum->bytes, capacity);
    if (grown == nullptr && capacity > needed) {
      capacity = needed;
      grown = std::realloc(datum->bytes, capacity);
    }
    if (grown == nullptr) return false;
    datum->bytes = static_cast<unsigned char *>(grown);
    datum->capacity = capacity;
  }
  std::memcpy(datum->bytes + datum->size, bytes, size);
  datum->size = needed;
  return true;
}

bool flushOutput() {
  StandInState &state = standIn();
  // If the flush succeeds but the stream's error flag is set, an earlier write failed, and this
  // saved errno is the one reported. Only the first loss is noted; outputLost then stays set until
  // a reset.
  const int errnoOfWrites = errno;
  errno = 0;
  const bool flushFailed = std::fflush(stdout) != 0;
  if ((flushFailed || std::ferror(stdout) != 0) && !state.outputLost) {
    state.outputLost = true;
    state.outputErrno = flushFailed ? errno : errnoOfWrites;
  }
  return !state.outputLost;
}

void traceCall(const char *call) {
  // The report is on standard output: flush it first so that a reader of
  // both streams sees the calls where they happened.
  flushOutput();
  std::fprintf(stderr, "%s: trace: %s\n", programName(), call);
}

void recordCall(const char *format, ...) {
  StandInState &state = standIn();
  // Once kEarlyCalls texts are held, later calls are no longer kept in this mode.
  const bool early = !state.keepEveryCall && state.earlyCallCount < kEarlyCalls;
  if (!state.trace && state.observer == nullptr && !state.keepEveryCall &&
      !early) {
    return;
  }
  char text[kCallTextSize];
  std::va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  if (state.trace) traceCall(text);
  // The observer runs before the call is kept, so keptCallCount does not yet include it. The text
  // is a local buffer: an observer that needs it later must copy it.
  if (state.observer != nullptr) state.observer(text, state.observerContext);
  if (state.keepEveryCall) {
    state.calls.emplace_back(text);
  } else if (early) {
    // Copies the whole buffer, so a slot must have room for kCallTextSize bytes.
    std::memcpy(state.earlyCalls[state.earlyCallCount++], text, sizeof text);
  }
}

size_t keptCallCount() {
  const StandInState &state = standIn();
  return state.keepEveryCall ? state.calls.size() : state.earlyCallCount;
}

// With keepEveryCall on, use the text before the next call is recorded: the list may grow and move
// its strings.
const char *keptCall(size_t index) {
  const StandInState &state = standIn();
  if (index >= keptCallCount()) return nullptr;
  return state.keepEveryCall ? state.calls[index].c_str()
                             : state.earlyCalls[index];
}

namespace {

// A string argument as a call's text shows it: quoted, or null.
const char *quoteOpen(const char *text) { return text == nullptr ? "" : "\""; }
// Used between two quoteOpen calls, so a null prints as bare null and the string null prints in
// quotes.
const char *orNull(const char *text) { return text == nullptr ? "null" : text; }

}  // namespace

extern "C" {

// Like the other setters, stores before recording, so an observer already sees the new value. The
// table is not copied and must outlive its use.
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
  // The name is held in a buffer, which cannot itself be null, so a flag stands for that case.
  return state.servesNullName ? nullptr : state.moduleName;
}

void zqModAlert(const char *message) {
  recordCall("zqModAlert(%s%s%s)", quoteOpen(message), orNull(message),
             quoteOpen(message));
  // recordCall flushes only when tracing; this keeps the alert behind the report lines that came
  // before it.
  flushOutput();
  std::fprintf(stderr, "%s: alert: %s\n", programName(),
               message == nullptr ? "" : message);
}

void zqVerifyVersion(int major, int minor) {
  recordCall("zqVerifyVersion(%d, %d)", major, minor);
  // 4.0 passes silently, while 4.1 or 3.0 prints a line; the module carries on either way.
  if (major != 4 || minor > 0) {
    std::fprintf(stderr,
                 "%s: the module asks for host interface %d.%d; this host "
                 "offers 4.0\n",
                 programName(), major, minor);
  }
}

int zqMetaTypeAdd(const zqMetaType *type) {
  recordCall("zqMetaTypeAdd(%s)", type == nullptr ? "null" : type->name);
  return 0;
}

// Only the name held in dumpPort opens a port; others, and null, get null, which zqInputDataGet
// accepts.
zqPort *zqInputPortOpen(const char *name) {
  recordCall("zqInputPortOpen(%s%s%s)", quoteOpen(name), orNull(name),
             quoteOpen(name));
  StandInState &state = standIn();
  if (name != nullptr && std::strcmp(name, state.dumpPort.name) == 0) {
    return &state.dumpPort;
  }
  return nullptr;
}

const zqDatum *zqInputDataGet(zqPort *port) {
  const char *name = port == nullptr ? nullptr : port->name;
  recordCall("zqInputDataGet(%s%s%s)", quoteOpen(name), orNull(name),
             quoteOpen(name));
  return port == nullptr ? nullptr : &port->datum;
}

int zqDataAllocErrorGet(void) {
  recordCall("zqDataAllocErrorGet");
  return standIn().allocError;
}

// The datum is freed first, as the assignment would drop its pointer. Only trace survives; hooks,
// observer and kept calls go.
void zqStandInReset(void) {
  StandInState &state = standIn();
  clearDatum(&state.dumpPort.datum);
  const bool trace = state.trace;
  state = StandInState{};
  state.trace = trace;
  state.keepEveryCall = true;
}

void zqStandInSetAllocError(int value) { standIn().allocError = value; }

// A failure leaves the datum empty and raises allocError, which the module reads through
// zqDataAllocErrorGet. Success does not clear an allocError set earlier.
int zqStandInSetDatum(const void *bytes, size_t size) {
  zqDatum &datum = standIn().dumpPort.datum;
  clearDatum(&datum);
  if (!appendToDatum(&datum, bytes, size)) {
    standIn().allocError = 1;
    return 0;
  }
  return 1;
}

void zqStandInSetModuleName(const char *name) {
  StandInState &state = standIn();
  state.servesNullName = name == nullptr;
  // A name too long for the buffer is cut. It must not point into the buffer itself.
  std::snprintf(state.moduleName, sizeof state.moduleName, "%s",
                name == nullptr ? "" : name);
}

size_t zqStandInCallCount(void) { return keptCallCount(); }

const char *zqStandInCall(size_t index) { return keptCall(index); }

// There is one observer at a time; null turns observing off.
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

// The flag is separate from the result so that 0 can be scripted too.
void zqStandInScriptMain(int result) {
  standIn().mainIsScripted = true;
  standIn().scriptedMainResult = result;
}

int zqStandInMainArgc(void) {
  return static_cast<int>(standIn().mainArgs.size());
}

// An index below 0 or past the end gives null.
const char *zqStandInMainArg(int index) {
  const auto &args = standIn().mainArgs;
  return index >= 0 && static_cast<size_t>(index) < args.size()
             ? args[static_cast<size_t>(index)].c_str()
             : nullptr;
}

}  // extern "C"
