// binary_input_windows.cc: standard input in binary mode.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "reader/binary_input.h"

void readStdinAsBytes() { _setmode(_fileno(stdin), _O_BINARY); }
