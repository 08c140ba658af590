// process_args_linux.cc: counts the process's arguments in /proc/self/cmdline.
#include <cstdio>

#include "standin/process_args.h"

int processArgumentCount() {
  std::FILE *cmdline = std::fopen("/proc/self/cmdline", "rb");
  if (cmdline == nullptr) return -1;
  int strings = 0;
  for (int c = std::getc(cmdline); c != EOF; c = std::getc(cmdline)) {
    if (c == '\0') ++strings;
  }
  std::fclose(cmdline);
  return strings - 1;
}
