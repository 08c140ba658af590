// standin_main.cc: the stand-in host's main loop: one session of the module.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "command_line/usage_message.h"
#include "host/zq.h"
#include "standin/host_options.h"
#include "standin/process_args.h"
#include "standin/standin_state.h"
#include "standin/zq_standin.h"

namespace {

// The host's own exit statuses, apart from the module's.
constexpr int kHostFailed = 1;
constexpr int kBadCommandLine = 2;

// The most the host reads into the datum: a larger file is a mistake
// (such as /dev/zero), not a datum.
constexpr size_t kLargestDatum = 64 << 20;

int commandLineError(const char *message) {
  printUsageError(programName(), message);
  return kBadCommandLine;
}

// Why the datum cannot be had, as one line, in storage of its own: the
// reason may be that memory ran out. The path is quoted as every argument
// is, so that the line always ends with its reason.
using DatumError = char[kMessageSize];

// Where the host has no room for the datum: it says so and sets its
// allocation-error flag, as a host's failed data allocation does.
void noRoomForDatum(const char *path) {
  const QuotedArgument q = quoteArgument(path);
  std::fprintf(stderr, "%s: no room for the datum in '%.*s%s'\n", programName(),
               q.length, q.text, q.cut);
  zqStandInSetAllocError(1);
}

void cannotRead(const char *path, int error, DatumError *why) {
  const QuotedArgument q = quoteArgument(path);
  std::snprintf(*why, sizeof *why, "--input: cannot read '%.*s%s': %s",
                q.length, q.text, q.cut, std::strerror(error));
}

// Reads the datum on "Dump" from path. False when the file cannot be read
// or is larger than the host takes; a datum the host has no room for leaves
// the datum empty and sets the allocation-error flag instead, as a host's
// failed data allocation does.
bool loadDatum(const char *path, DatumError *error) {
  std::FILE *file = std::fopen(path, "rb");
  if (file == nullptr && errno == ENOMEM) {
    noRoomForDatum(path);  // no room to open the file is no room for it
    return true;
  }
  if (file == nullptr) {
    cannotRead(path, errno, error);
    return false;
  }
  zqDatum &datum = standIn().dumpPort.datum;
  clearDatum(&datum);
  unsigned char chunk[65536];
  bool roomRanOut = false;
  bool tooLarge = false;
  size_t got = 0;
  while (!roomRanOut && !tooLarge &&
         (got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    tooLarge = datum.size + got > kLargestDatum;
    roomRanOut = !tooLarge && !appendToDatum(&datum, chunk, got);
  }
  const bool failed = std::ferror(file) != 0;
  const int readErrno = errno;
  std::fclose(file);
  if (failed || roomRanOut || tooLarge) clearDatum(&datum);
  if (failed) {
    cannotRead(path, readErrno, error);
    return false;
  }
  if (tooLarge) {
    const QuotedArgument q = quoteArgument(path);
    std::snprintf(*error, sizeof *error,
                  "--input: '%.*s%s' is larger than 64 MiB, the most the host "
                  "takes as a datum",
                  q.length, q.text, q.cut);
    return false;
  }
  if (roomRanOut) noRoomForDatum(path);
  return true;
}

// Answers status, or, where standard output could not be written, says so
// and answers the host's own status.
int finishOutput(int status) {
  if (flushOutput()) return status;
  const int error = standIn().outputErrno;
  std::fprintf(stderr, "%s: cannot write standard output: %s\n", programName(),
               error != 0 ? std::strerror(error) : "a write failed");
  return kHostFailed;
}

// Runs one session and answers 0 when every call into the module answered
// 0, else the last nonzero status. The firings stop where standard output
// can no longer be written, and the session answers the host's own status.
int runSession(const HostOptions &options) {
  StandInState &state = standIn();
  if (state.funcTable == nullptr || state.funcTable[0] == nullptr) {
    std::fprintf(stderr, "%s: the module registered no compute function\n",
                 programName());
    return kHostFailed;
  }
  int result = 0;
  const auto keep = [&result](int status) {
    if (status != 0) result = status;
    return status;
  };
  if (state.metaTypeInit != nullptr) state.metaTypeInit();
  int flags = 0;
  const bool checkedIn = state.portCheckIn == nullptr ||
                         keep(state.portCheckIn(1, 0, &flags)) == 0;
  bool written = true;
  if (checkedIn) {
    for (unsigned long fire = 0; written && fire < options.fires; ++fire) {
      if (fire > 0 && options.intervalMs > 0) {
        std::this_thread::sleep_for(
            std::chrono::milliseconds(options.intervalMs));
      }
      errno = 0;
      keep(state.funcTable[0]());
      // Each report goes out whole before the next firing.
      written = flushOutput();
    }
  } else {
    std::fprintf(stderr, "%s: port check-in failed; the module does not fire\n",
                 programName());
  }
  if (state.portCheckOut != nullptr) keep(state.portCheckOut());
  return finishOutput(result);
}

int runMain(int argc, char **argv) {
  StandInState &state = standIn();
  recordCall("zqMain");
  if (state.mainIsScripted) {
    state.mainArgs.assign(argv, argv + (argc > 0 ? argc : 0));
    return state.scriptedMainResult;
  }
  // The module hands on its own name as argv[0] only when it was started
  // with no arguments.
  const bool firstIsProgramName = argc == 1 && isProgramName(argv[0]);
  HostOptions options;
  HostOptionsError error;
  if (!parseHostOptions(argc, argv, firstIsProgramName, &options, &error)) {
    return commandLineError(error.text);
  }
  if (options.help || options.version) {
    errno = 0;
    if (options.help) {
      std::fputs(hostUsage(), stdout);
    } else {
      std::printf("tarquellon %s\n", TARQUELLON_VERSION);
    }
    return finishOutput(0);
  }
  if (options.trace) {
    // The registrations came before the options were read: show them now.
    for (size_t i = 0; i < keptCallCount(); ++i) traceCall(keptCall(i));
    state.trace = true;
  }
  zqStandInSetModuleName(options.moduleName);
  if (options.allocError) zqStandInSetAllocError(1);
  DatumError inputError = "";
  if (options.hasInput && !loadDatum(options.inputPath, &inputError)) {
    return commandLineError(inputError);
  }
  const int result = runSession(options);
  // The datum is the host's: it is given back with the session.
  clearDatum(&state.dumpPort.datum);
  return result;
}

// Standard output's buffer. The module writes its reports in writes of its
// own, whatever buffer the stream has; this one is for the host's own output.
constexpr size_t kOutputBufferSize = 128 * 1024;

// Only in the program, before the stream's first use: a test
// (zqStandInReset) has used standard output already, and keeps it as it is.
// TARQUELLON_STANDIN_STDOUT_BUFFER, for the tests, makes the host one whose
// buffer is another: "default" leaves the C library's own (4 KiB for a file
// on Linux, none under msvcrt), "none" sets none (_IONBF), a number of
// bytes sets one of that size (at most kOutputBufferSize).
void giveOutputItsBuffer() {
  static char buffer[kOutputBufferSize];
  static bool given = false;
  if (given || standIn().keepEveryCall) return;
  given = true;
  const char *asked = std::getenv("TARQUELLON_STANDIN_STDOUT_BUFFER");
  if (asked == nullptr || asked[0] == '\0') {
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  } else if (std::strcmp(asked, "none") == 0) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
  } else if (std::strcmp(asked, "default") != 0) {
    const unsigned long size = std::strtoul(asked, nullptr, 10);
    if (size != 0 && size <= sizeof buffer) {
      std::setvbuf(stdout, buffer, _IOFBF, size);
    }
  }
}

}  // namespace

// Runs one session of the module. Where the host itself runs out of memory,
// it says so in one line and answers its own status: no abort.
extern "C" int zqMain(int argc, char **argv, char ** /*envp*/) {
  giveOutputItsBuffer();
  try {
    return runMain(argc, argv);
  } catch (const std::bad_alloc &) {
    std::fprintf(stderr, "%s: out of memory\n", programName());
    return kHostFailed;
  }
}
