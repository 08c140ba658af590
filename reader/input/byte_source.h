// byte_source.h: a log's bytes from a file or standard input as they come,
// on each system.
#ifndef TARQUELLON_READER_INPUT_BYTE_SOURCE_H_
#define TARQUELLON_READER_INPUT_BYTE_SOURCE_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "reader/text/outside_text.h"

// Which file a name or an open file is, to tell one file by two names.
struct FileIdentity {
  bool known = false;
  uint64_t device = 0;
  uint64_t file = 0;
  bool operator==(const FileIdentity &other) const {
    return known && other.known && device == other.device && file == other.file;
  }
};

// The file that path names, where it exists.
FileIdentity identityOf(const std::string &path);

// How an input is named in messages: "-", standard input, as stdin, as
// in stdin:LINE.
// Any other name is shown as terminalText shows outside text: the name
// of a file of output too.
inline std::string shownName(const std::string &path) {
  return path == "-" ? "stdin" : terminalText(path);
}

// stopped: stopAllReading() was called; nothing more is to be read.
enum class ReadResult { data, idle, end, failed, stopped };

// Ends every read of input, now and after, on any thread: each
// ByteSource::read answers stopped at once, a wait for a pipe included.
// What a signal handler (or Windows' console control handler) may call.
void stopAllReading();
bool readingStopped();

// One input: a file (of any size, on 32-bit builds too), or standard input
// as bytes (Windows' C run-time would read it as text).
class ByteSource {
 public:
  ByteSource() = default;
  ~ByteSource();
  ByteSource(const ByteSource &) = delete;
  ByteSource &operator=(const ByteSource &) = delete;

  // Opens path, "-" for standard input. False with the system's reason.
  bool open(const std::string &path, std::string *error);
  // Up to size bytes of what is there, waiting for at least one: at most
  // idleMilliseconds (then idle; negative: no limit) where the input is not
  // a regular file. *got is the count read; failed with the system's
  // reason in *error.
  ReadResult read(char *buffer, size_t size, int idleMilliseconds, size_t *got,
                  std::string *error);
  // Whether readAt() reads this file, from several threads at once.
  bool readsAtOffsets() const;
  // Where readsAtOffsets(), size bytes from offset on, without moving
  // where read() reads: *got of them, fewer only at the file's end. Any
  // thread may call it, several at once. False with the system's reason
  // in *error.
  bool readAt(uint64_t offset, char *buffer, size_t size, size_t *got,
              std::string *error) const;
  // read() reads from offset on, in a regular file.
  bool seek(uint64_t offset, std::string *error);
  // A regular file: all of it is there to read.
  bool regular() const { return regular_; }
  FileIdentity identity() const { return identity_; }
  // A regular file's last modification, in seconds since the epoch.
  bool modified(int64_t *seconds) const {
    *seconds = modified_;
    return modifiedKnown_;
  }
  // A regular file's size when it was opened (it may grow as it is read).
  bool size(uint64_t *bytes) const {
    *bytes = size_;
    return modifiedKnown_;
  }

 private:
  void close();

  intptr_t handle_ = -1;  // the system's own: a descriptor or a HANDLE
  bool standardInput_ = false;
  bool regular_ = false;
  bool waitable_ = false;  // a wait for data can time out
  FileIdentity identity_;
  bool modifiedKnown_ = false;
  int64_t modified_ = 0;
  uint64_t size_ = 0;
};

// Standard output, where what is written there can be read back: a regular
// file or a pipe. A terminal or a socket that is standard input too is
// never written over: what is written there goes elsewhere.
FileIdentity standardOutputIdentity();

// Whether standard output is a terminal, which wants each row at once.
bool standardOutputIsTerminal();
// Whether standard input is a terminal, and the keys that end its input.
bool standardInputIsTerminal();
const char *terminalEndKeys();

#endif  // TARQUELLON_READER_INPUT_BYTE_SOURCE_H_
