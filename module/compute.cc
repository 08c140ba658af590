// compute.cc: what the module does when it fires.
#include "host/zq.h"
#include "module/module.h"
#include "survey/survey.h"

namespace {
const char dumpPortName[] = "Dump";
}  // namespace

int moduleCompute() {
  zqPort *port = zqInputPortOpen(dumpPortName);
  static_cast<void>(zqInputDataGet(port));
  addressSpaceCheck();
  return zqDataAllocErrorGet() != 0 ? moduleStatusAllocFailed : moduleStatusOk;
}
