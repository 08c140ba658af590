// windows_error.h: a Windows error code as the system words it.
#pragma once

#include <windows.h>

#include <string>

// The system's message for code, without its closing full stop and line
// end; "error N" where the system has none.
std::string windowsErrorText(DWORD code);
