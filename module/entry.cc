// entry.cc: registration with the host and the hand-over to its main loop.
#include <cstdint>

#include "host/zq.h"
#include "module/module.h"

namespace {

// Both tables are constant and live for the whole process: the host keeps
// their addresses. The hook table's words are the host's to read; their
// values come from its interface and mean nothing to the module.
const zqComputeFunc moduleFuncTable[2] = {moduleCompute, nullptr};
const uint32_t moduleHookTable[3] = {7, 0, 0};

}  // namespace

int moduleMain(int argc, char **argv, char **envp) {
  set_zq_FuncTable(moduleFuncTable);
  set_zq_HookTable(moduleHookTable);
  set_zqModuleMetaTypeInit(moduleMetaTypeInit);
  set_zqPortCheckOut(modulePortCheckOut);
  set_zqPortCheckIn(modulePortCheckIn);
  if (argc > 1) {
    --argc;
    ++argv;
  }
  return zqMain(argc, argv, envp);
}
