// output_file_windows.h: the call an output file's pieces are written with
// on Windows, which a test replaces to show what a write of nothing is
// told as (WriteFile may answer success having written no byte).
#ifndef TARQUELLON_READER_OUTPUT_OUTPUT_FILE_WINDOWS_H_
#define TARQUELLON_READER_OUTPUT_OUTPUT_FILE_WINDOWS_H_

#include <windows.h>

using WriteFileCall = BOOL(WINAPI *)(HANDLE, LPCVOID, DWORD, LPDWORD,
                                     LPOVERLAPPED);

// writeFileWhole writes with call from here on (WriteFile until then);
// answers the call before.
WriteFileCall replaceOutputWriteFile(WriteFileCall call);

#endif  // TARQUELLON_READER_OUTPUT_OUTPUT_FILE_WINDOWS_H_
