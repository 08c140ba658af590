// output_file.h: a file of output written whole or not at all, and never
// over a file that holds something else, on each system.
#ifndef TARQUELLON_READER_OUTPUT_OUTPUT_FILE_H_
#define TARQUELLON_READER_OUTPUT_OUTPUT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The kinds of file the reader writes beside its standard output.
enum class OutputKind { picture, page, summary, junit, metrics };

// The kind as a message names it: "picture", "page", "summary", "JUnit
// report", "metrics file".
const char *outputKindName(OutputKind kind);

// Whether a file that begins with `start` (its first kOutputFileLook bytes,
// or all of it) may be replaced by output of this kind: it is empty, or
// holds that kind already: an SVG picture, a page this reader wrote, a
// CSV whose header begins as ourHeader (the header the reader would write),
// JUnit XML, or metrics this reader wrote (their first line is the HELP of
// one of ours) does. A log, or anything else, is not to be written over.
constexpr size_t kOutputFileLook = 4096;
bool holdsOutputOf(OutputKind kind, std::string_view start,
                   std::string_view ourHeader);

// What is at a path now, as far as writing it goes.
enum class PathKind { none, regular, other };
PathKind pathKindOf(const std::string &path);

// The file a path names for writing: on Linux, the symbolic links it names
// followed to the file at their end (which may not exist yet), so that the
// file is replaced and each link kept; elsewhere the path itself. False
// with the system's reason (a loop of links).
bool followLinks(const std::string &path, std::string *target,
                 std::string *error);

// The folder a path's file is in ("." for a bare name), and its name.
void splitPath(const std::string &path, std::string *folder, std::string *name);

// One file of output, from before the reading to its end: the temporary
// it is written to is made at open(), beside the file the path names
// (followLinks), so that a folder that is not there or cannot be written
// fails before anything is read; commit() writes the text whole to it and
// renames it over that file, replacing the file where there is one (on
// Linux, with that file's permissions). On any failure, and where it is
// never committed, the temporary is removed and the file is as it was.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile() { discard(); }
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  // False with the system's reason.
  bool open(const std::string &path, std::string *error);
  bool isOpen() const { return handle_ != -1; }
  // The file written: the path with its links followed.
  const std::string &target() const { return target_; }
  // False with the system's reason (a file-size limit, a full disk).
  bool commit(const std::string &text, std::string *error);
  // For a file written again as the run goes on (the metrics, after each
  // read of a pipe): commit(), on a new temporary beside the file the
  // first open() found where the last one was committed or failed (false
  // where open() was never called).
  bool rewrite(const std::string &text, std::string *error);
  void discard();

 private:
  std::string target_;
  std::string temporary_;
  intptr_t handle_ = -1;  // the system's own: a descriptor or a HANDLE
  int slot_ = -1;         // its place among the temporaries to remove
};

// Removes every temporary of an OutputFile not committed or discarded yet,
// for a run ended at once. Safe in a signal handler and on any thread.
void removeOutputTemporaries();

// open() and commit() at once.
bool writeFileWhole(const std::string &path, const std::string &text,
                    std::string *error);

#endif  // TARQUELLON_READER_OUTPUT_OUTPUT_FILE_H_
