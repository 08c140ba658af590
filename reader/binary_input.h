// binary_input.h: standard input as bytes, whatever the system.
#ifndef TARQUELLON_READER_BINARY_INPUT_H_
#define TARQUELLON_READER_BINARY_INPUT_H_

// Makes standard input give its bytes as they are: Windows' C run-time
// reads it as text, turning CR LF into LF and stopping at a Ctrl-Z.
void readStdinAsBytes();

#endif  // TARQUELLON_READER_BINARY_INPUT_H_
