// output_file.cc: which existing files the reader's output may replace.
#include "reader/output/output_file.h"

#include <atomic>
#include <cstring>

#include "reader/output/output_temporaries.h"

namespace {

// The temporaries' names, each slot free, being filled, or held.
constexpr int kSlots = 16;
constexpr size_t kNameBytes = 4096;
enum Slot : int { kFree, kFilling, kHeld };
char gNames[kSlots][kNameBytes];
std::atomic<int> gSlots[kSlots];

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool beginsWith(std::string_view text, std::string_view part) {
  return text.substr(0, part.size()) == part;
}

// text after a UTF-8 byte order mark and white space, as an editor may
// have left them before a picture's first tag.
std::string_view afterBlanks(std::string_view text) {
  if (beginsWith(text, "\xEF\xBB\xBF")) text.remove_prefix(3);
  const size_t first = text.find_first_not_of(" \t\r\n");
  return first == std::string_view::npos ? "" : text.substr(first);
}

// The first two names of a CSV header: enough to tell ours, while a later
// version may add names after them.
std::string_view firstTwoNames(std::string_view header) {
  const size_t end = header.find_first_of("\r\n");
  header = header.substr(0, end);
  const size_t comma = header.find(',');
  if (comma == std::string_view::npos) return header;
  const size_t second = header.find(',', comma + 1);
  return header.substr(0, second);
}

}  // namespace

int rememberTemporary(const std::string &name) {
  if (name.size() >= kNameBytes) return -1;
  for (int slot = 0; slot < kSlots; ++slot) {
    int free = kFree;
    if (!gSlots[slot].compare_exchange_strong(free, kFilling)) continue;
    std::memcpy(gNames[slot], name.c_str(), name.size() + 1);
    gSlots[slot].store(kHeld);
    return slot;
  }
  return -1;
}

void forgetTemporary(int slot) {
  if (slot >= 0) gSlots[slot].store(kFree);
}

void removeOutputTemporaries() {
  for (int slot = 0; slot < kSlots; ++slot) {
    if (gSlots[slot].load() == kHeld) removeFileAtOnce(gNames[slot]);
  }
}

bool OutputFile::rewrite(const std::string &text, std::string *error) {
  if (!isOpen()) {
    if (target_.empty()) {
      *error = "never opened";
      return false;
    }
    // The links were followed at the first open: the file is the same.
    const std::string target = target_;
    if (!open(target, error)) return false;
  }
  return commit(text, error);
}

bool writeFileWhole(const std::string &path, const std::string &text,
                    std::string *error) {
  OutputFile file;
  return file.open(path, error) && file.commit(text, error);
}

const char *outputKindName(OutputKind kind) {
  switch (kind) {
    case OutputKind::picture:
      return "picture";
    case OutputKind::page:
      return "page";
    case OutputKind::summary:
      return "summary";
    case OutputKind::junit:
      return "JUnit report";
    case OutputKind::metrics:
      return "metrics file";
  }
  return "file";
}

bool holdsOutputOf(OutputKind kind, std::string_view start,
                   std::string_view ourHeader) {
  if (start.empty()) return true;
  switch (kind) {
    case OutputKind::picture: {
      const std::string_view text = afterBlanks(start);
      return (beginsWith(text, "<?xml") || beginsWith(text, "<svg")) &&
             contains(text, "<svg");
    }
    case OutputKind::page:
      // The page's markup names this reader in its first lines.
      return beginsWith(afterBlanks(start), "<!DOCTYPE html>") &&
             contains(start.substr(0, 1024), "tarquellon-read");
    case OutputKind::summary: {
      const std::string_view ours = firstTwoNames(ourHeader);
      const std::string_view theirs =
          start.substr(0, start.find_first_of("\r\n"));
      return !ours.empty() && beginsWith(theirs, ours) &&
             (theirs.size() == ours.size() || theirs[ours.size()] == ',');
    }
    case OutputKind::junit: {
      // Test results, ours or another tool's: their root is testsuites or
      // testsuite, after the XML declaration where there is one.
      std::string_view text = afterBlanks(start);
      if (beginsWith(text, "<?xml")) {
        const size_t end = text.find("?>");
        if (end == std::string_view::npos) return false;
        text = afterBlanks(text.substr(end + 2));
      }
      return beginsWith(text, "<testsuites") || beginsWith(text, "<testsuite");
    }
    case OutputKind::metrics:
      return beginsWith(start, "# HELP tarquellon_");
  }
  return false;
}
