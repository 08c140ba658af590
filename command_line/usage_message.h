// usage_message.h: a bad command line's line, in storage of its own, and
// how each program tells it.
#ifndef TARQUELLON_COMMAND_LINE_USAGE_MESSAGE_H_
#define TARQUELLON_COMMAND_LINE_USAGE_MESSAGE_H_

#include <cstddef>

// The most of an argument that a message quotes: a longer one is cut there,
// and "..." marks the cut, so that the line still ends as it should. Any
// path of PATH_MAX bytes is quoted whole.
constexpr size_t kLongestQuotedArgument = 4096;

// The room for one of a program's messages, with its NUL: a quoted
// argument at its longest, and the words and the reason around it. Every
// message the host formats has this room.
constexpr size_t kMessageSize = kLongestQuotedArgument + 512;

// The line that names the option or value at fault. It takes no heap
// memory, so that a bad command line is reported also where memory has run
// out.
struct UsageMessage {
  char text[kMessageSize] = "";
};

// An argument as a message quotes it, for "%.*s%s": its first
// kLongestQuotedArgument bytes, then "..." where it goes on.
struct QuotedArgument {
  int length;
  const char *text;
  const char *cut;
};
QuotedArgument quoteArgument(const char *text);

// Writes the line into *message, cut to fit; answers false, for a parser
// to answer in turn.
bool sayUsage(UsageMessage *message, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

// Prints "PROGRAM: MESSAGE" and then "Try 'PROGRAM --help'." on standard
// error, as every usage error of both programs is reported, without taking
// memory.
void printUsageError(const char *program, const char *message);

#endif  // TARQUELLON_COMMAND_LINE_USAGE_MESSAGE_H_
