// binary_input_linux.cc: Linux gives every stream its bytes as they are.
#include "reader/binary_input.h"

void readStdinAsBytes() {}
