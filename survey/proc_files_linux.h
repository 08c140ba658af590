// proc_files_linux.h: figures read from the kernel's text files under /proc
// and /proc/sys, through the caller's stack alone.
#ifndef TARQUELLON_SURVEY_PROC_FILES_LINUX_H_
#define TARQUELLON_SURVEY_PROC_FILES_LINUX_H_

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

// Opens path for reading, on a descriptor above the standard three: a
// process started with standard output closed would get descriptor 1 for
// the file, and the report, flushed while the file is open, would go into
// it where it takes writes (qemu-user's /proc/self/maps is a writable file
// of its own), lost and not reported. -1 with errno where it cannot be opened.
int openForReading(const char *path);

// read(2) on the descriptor that context points to, again where a signal
// cut it short: the bytes read, 0 at the end, -1 with errno on failure.
long readDescriptor(void *context, char *into, size_t capacity);

// A reading of a file from its start, through a descriptor kept open from
// one reading of the same path to the next where the file is on procfs,
// whose text is made anew at each read from offset 0, so that the path is
// not walked again (a file elsewhere is opened and closed each time). The
// descriptor is checked before each reading and opened again where it is
// no longer the one opened on the file (closed by the host, its number
// taken, the file deleted or replaced) or the process has forked since; a
// file that was missing is looked for again. One reading at a time.
struct KeptReading {
  int fd;
  off_t offset;  // where the next read begins
};

// Starts a reading of path; false with errno where it cannot be opened.
bool startKeptReading(const char *path, KeptReading *reading);

// A MapsSource's read over the KeptReading that context points to: the
// bytes read, 0 at the end, -1 with errno.
long readKept(void *context, char *into, size_t capacity);

// Ends the reading; the descriptor stays open for the next.
void endKeptReading(KeptReading *reading);

// The decimal number at the front of the file at path, saturating at
// UINTMAX_MAX; false, with *value as it was, where the file is missing or
// holds no digit there. *error, where given, is then the errno that kept
// the file from being read, or 0 where it was read.
bool readDecimalFile(const char *path, uintmax_t *value, int *error = nullptr);

// The figure of the line "FIELD:<blanks>N kB" in the file at path (as
// /proc/self/status and /proc/meminfo have them), in bytes; false, with
// *bytes as it was, where the file or the line is missing or not of that
// form, and *error as readDecimalFile sets it.
bool readStatusKibibytes(const char *path, const char *field, uintmax_t *bytes,
                         int *error = nullptr);

#endif  // TARQUELLON_SURVEY_PROC_FILES_LINUX_H_
