// standard_input_pipe_windows.cc: CreatePipe() and SetStdHandle().
#include <windows.h>

#include "gtest/gtest.h"
#include "tests/standard_input_pipe.h"

// Swaps the process's standard input handle for a pipe's reading end until destruction; made
// without security attributes, neither pipe handle is inherited by child processes.
StandardInputPipe::StandardInputPipe() {
  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
  if (!CreatePipe(&reader, &writer, nullptr, 0)) {
    ADD_FAILURE() << "cannot make a pipe";
    return;
  }
  saved_ = reinterpret_cast<intptr_t>(GetStdHandle(STD_INPUT_HANDLE));
  SetStdHandle(STD_INPUT_HANDLE, reader);
  writer_ = reinterpret_cast<intptr_t>(writer);
  made_ = true;
}

StandardInputPipe::~StandardInputPipe() {
  closeWriter();
  if (made_) {
    // No member keeps the reading end, so the standard handle must still be the one the
    // constructor set, or another gets closed.
    const HANDLE reader = GetStdHandle(STD_INPUT_HANDLE);
    SetStdHandle(STD_INPUT_HANDLE, reinterpret_cast<HANDLE>(saved_));
    CloseHandle(reader);
  }
}

bool StandardInputPipe::write(const std::string &bytes) {
  size_t done = 0;
  while (writer_ != -1 && done < bytes.size()) {
    DWORD wrote = 0;
    // A write of 0 bytes counts as failure, since done would stand still and the loop could repeat
    // forever.
    if (!WriteFile(reinterpret_cast<HANDLE>(writer_), bytes.data() + done,
                   static_cast<DWORD>(bytes.size() - done), &wrote, nullptr) ||
        wrote == 0) {
      return false;
    }
    done += wrote;
  }
  return writer_ != -1;
}

void StandardInputPipe::closeWriter() {
  if (writer_ != -1) CloseHandle(reinterpret_cast<HANDLE>(writer_));
  writer_ = -1;
}
