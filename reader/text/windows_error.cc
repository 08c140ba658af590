// windows_error.cc: FormatMessage's words for an error code.
#include "reader/text/windows_error.h"

std::string windowsErrorText(DWORD code) {
  char text[256] = "";
  // No arguments are passed, so inserts such as %1 must be left unexpanded.
  const DWORD size =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, text, sizeof text, nullptr);
  // size is 0 when the call fails, as for a message too long for text, and the empty message then
  // becomes "error N".
  std::string message(text, size);
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == '\r' ||
          message.back() == '.')) {
    message.pop_back();
  }
  return message.empty() ? "error " + std::to_string(code) : message;
}
