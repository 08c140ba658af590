// compute.cc: what the module does when it fires.
#include <initializer_list>

#include "host/zq.h"
#include "module/module.h"
#include "survey/address_space.h"

namespace {
const char dumpPortName[] = "Dump";
}  // namespace

int moduleCompute() {
  zqPort *port = zqInputPortOpen(dumpPortName);
  static_cast<void>(zqInputDataGet(port));
  // A report cut short still ends in its closing line; an alert says why
  // it is not whole, or names a limit that will fail an allocation first.
  SurveyNotes notes;
  if (!addressSpaceCheck(&notes)) zqModAlert(notes.message);
  for (const char *limit : notes.nearerLimits) {
    if (limit[0] != '\0') zqModAlert(limit);
  }
  for (const char *note : {notes.lowestNote, notes.outputNote}) {
    if (note[0] != '\0') zqModAlert(note);
  }
  return zqDataAllocErrorGet() != 0 ? moduleStatusAllocFailed : moduleStatusOk;
}
