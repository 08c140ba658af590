// main.cc: the program's entry, as the run-time start-up calls it.
#include "module/module.h"

int main(int argc, char **argv, char **envp) {
  return moduleMain(argc, argv, envp);
}
