// output_file.h: a file of output written whole or not at all, and never
// over a file that holds something else, on each system.
#ifndef TARQUELLON_READER_OUTPUT_FILE_H_
#define TARQUELLON_READER_OUTPUT_FILE_H_

#include <cstddef>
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

// Writes text to a new file in path's folder, and renames it over path
// once all of it is written and closed, replacing the file path names
// where there is one (on Linux, with that file's permissions). On any failure
// the new file is removed, path is as it was, and *error has the system's
// reason.
bool writeFileWhole(const std::string &path, const std::string &text,
                    std::string *error);

#endif  // TARQUELLON_READER_OUTPUT_FILE_H_
