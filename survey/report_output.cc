// report_output.cc: a report gathered in a buffer of the module's own and
// written to standard output in writes that end at a line's end, holding
// the log while it is written.
#include "survey/report_output.h"

#include <cstdio>
#include <cstring>

#include "survey/region_walk.h"
#include "survey/report_sink.h"

namespace {

// How long a report waits for another process's lock on the log: long
// enough for any report to be written (a few milliseconds, even of
// 300 KB), short enough that a process stopped in a debugger mid-report
// holds no other's reports back for long.
constexpr unsigned kLockBoundMs = 2000;

// kReportWriteBytes as printed, and a CR for each of the lines it can hold
// where line ends are written as CR LF (no line is shorter than 16 bytes).
constexpr size_t kGatherBytes = kReportWriteBytes + kReportWriteBytes / 16;

// Static, so that a report takes no heap memory: the host makes its calls
// into the module one at a time.
char gathered[kGatherBytes];
size_t held = 0;  // bytes in gathered
SinkMode mode{};
bool lockAsked = false;  // this report has asked for the lock
bool locked = false;     // and holds it

// Each way of missing the lock is told once in a process, at the first
// report that misses it; later reports that miss it are written so too.
bool toldTimedOut = false;
bool toldUnavailable = false;
char note[kSurveyMessageSize];

void missLock(SinkLock outcome, const char *why) {
  bool &told = outcome == SinkLock::timedOut ? toldTimedOut : toldUnavailable;
  if (told) return;
  told = true;
  if (outcome == SinkLock::timedOut) {
    std::snprintf(note, sizeof note,
                  "The report is written to the log without its lock: another "
                  "process held the lock past %u s, so its report and this one "
                  "may interleave (later reports that wait as long are "
                  "written so too)",
                  kLockBoundMs / 1000);
  } else {
    std::snprintf(note, sizeof note,
                  "The report is written to the log without its lock: %s, so "
                  "reports that other processes append at once may interleave "
                  "with it",
                  why);
  }
}

// Sends the gathered bytes on in one write: every report's first write to
// a regular file waits for the log's lock, a report of one write too, so
// that it never lands between the writes of another's.
void sendOn() {
  if (held == 0) return;
  if (mode.regularFile && !lockAsked) {
    lockAsked = true;
    char why[kSurveyMessageSize] = "";
    const SinkLock outcome = lockSink(kLockBoundMs, why, sizeof why);
    locked = outcome == SinkLock::held;
    if (!locked) missLock(outcome, why);
  }
  sinkWrite(gathered, held);
  held = 0;
}

void beginReport(void * /*context*/) {
  held = 0;
  lockAsked = false;
  locked = false;
  mode = beginSink();
}

void writeLine(void * /*context*/, const char *line, size_t size) {
  if (!mode.direct) {
    std::fwrite(line, 1, size, stdout);
    return;
  }
  const bool crLf = mode.crLf && size != 0 && line[size - 1] == '\n';
  const size_t written = size + (crLf ? 1 : 0);
  // A write ends at the end of the last line that fits, never inside one.
  if (held + written > kGatherBytes) sendOn();
  if (written > kGatherBytes) return;  // no line is so long
  std::memcpy(gathered + held, line, size);
  if (crLf) {
    gathered[held + size - 1] = '\r';
    gathered[held + size] = '\n';
  }
  held += written;
}

void flushReport(void * /*context*/) {
  if (mode.direct) {
    sendOn();
  } else {
    std::fflush(stdout);
  }
}

void endReport(void *context) {
  flushReport(context);
  if (locked) unlockSink();
  locked = false;
  endSink();
}

bool takeNote(void * /*context*/, char *text, size_t size) {
  if (note[0] == '\0') return false;
  std::snprintf(text, size, "%s", note);
  note[0] = '\0';
  return true;
}

}  // namespace

ReportOutput standardReportOutput() {
  return {nullptr, beginReport, writeLine, flushReport, endReport, takeNote};
}
