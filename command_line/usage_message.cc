// usage_message.cc: quotes an argument, formats the line, prints it.
#include "command_line/usage_message.h"

#include <cstdarg>
#include <cstdio>

// The count stops at 4097 at most, one past the limit: enough to tell an argument of exactly 4096
// bytes from a longer one without reading the rest.
QuotedArgument quoteArgument(const char *text) {
  size_t length = 0;
  while (length <= kLongestQuotedArgument && text[length] != '\0') ++length;
  const bool cut = length > kLongestQuotedArgument;
  return {static_cast<int>(cut ? kLongestQuotedArgument : length), text,
          cut ? "..." : ""};
}

// vsnprintf cuts at the array's size and still ends the text with a NUL.
bool sayUsage(UsageMessage *message, const char *format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(message->text, sizeof message->text, format, arguments);
  va_end(arguments);
  return false;
}

void printUsageError(const char *program, const char *message) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program, message, program);
}
