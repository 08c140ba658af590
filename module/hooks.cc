// hooks.cc: meta-type set-up, port check-in and port check-out.
#include <cstdlib>
#include <cstring>

#include "host/zq.h"
#include "module/module.h"

const char moduleName[] = "Tarquellon";
void *typeCheckSpace = nullptr;

void moduleMetaTypeInit() {
  zqVerifyVersion(4, 0);
  zqMetaTypeAdd(&zq_zqMetaTypeMetaType);
  zqMetaTypeAdd(&zq_zqParameterMetaType);
}

int modulePortCheckIn(int /*count*/, int /*second*/, int * /*flags*/) {
  // A host that answers no name serves no module of ours.
  const char *served = zqModuleNameGet();
  if (served == nullptr || std::strcmp(served, moduleName) != 0) {
    return moduleStatusOk;
  }
  if (typeCheckSpace == nullptr) {
    // One zeroed element of 4 bytes, as the host's interface asks; the
    // module never reads it.
    typeCheckSpace = std::calloc(1, 4);
    if (typeCheckSpace == nullptr) {
      zqModAlert("Unable to allocate space for type checking.");
      return moduleStatusAllocFailed;
    }
  }
  return moduleStatusOk;
}

int modulePortCheckOut() { return moduleStatusOk; }
