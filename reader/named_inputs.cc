// named_inputs.cc: the names of one file found by the file's identity.
#include "reader/named_inputs.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "reader/input/byte_source.h"
#include "reader/text/text_escape.h"

namespace {

// Edits the lists of file names in a command and returns the lines that tell the user what
// changed. Where the files are runs, readEachFileOnce drops later names of a file from each list
// through onceEach. Otherwise readRotatedOldestFirst groups names by the base rotatedName finds
// and reorders each group. The two act on opposite answers of byRun(), so a command is changed by
// one of them at most.
std::string onceEach(std::vector<std::string> *paths) {
  std::string told;
  std::vector<std::string> kept;
  std::vector<FileIdentity> identities;
  for (const std::string &path : *paths) {
    // "-" is not looked up as a path; a second "-" is caught by its equal name.
    const FileIdentity identity =
        path == "-" ? FileIdentity{} : identityOf(path);
    std::string first;
    for (size_t i = 0; i < kept.size() && first.empty(); ++i) {
      if (kept[i] == path || identity == identities[i]) first = kept[i];
    }
    if (first.empty()) {
      kept.push_back(path);
      identities.push_back(identity);
      continue;
    }
    std::string text = "tarquellon-read: ";
    appendForTerminal(&text,
                      shownName(path) + " is " + shownName(first) +
                          " named again: read once, as one run",
                      std::string::npos);
    told += text + "\n";
  }
  *paths = std::move(kept);
  return told;
}

// Where a name is one logrotate gives: its base and how old it is, the
// oldest first (the numbered from the highest, the dated from the
// earliest, the base itself last).
struct Rotated {
  std::string base;
  int kind = 0;  // 0: F.N, 1: F-YYYYMMDD, 2: F
  uint64_t order = 0;
};

bool digitsOnly(const std::string &text) {
  // Nine digits at most keep std::stoull in range, and an empty suffix is refused.
  return !text.empty() && text.size() <= 9 &&
         std::all_of(text.begin(), text.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

bool rotatedName(std::string name, Rotated *rotated) {
  if (name.size() > 3 && name.compare(name.size() - 3, 3, ".gz") == 0) {
    name.resize(name.size() - 3);
  }
  const size_t dot = name.rfind('.');
  // Subtracting from UINT64_MAX puts the highest number first: F.2 gets UINT64_MAX - 2, which
  // sorts before the UINT64_MAX - 1 of F.1.
  if (dot != std::string::npos && dot > 0 && digitsOnly(name.substr(dot + 1))) {
    *rotated = Rotated{name.substr(0, dot), 0,
                       UINT64_MAX - std::stoull(name.substr(dot + 1))};
    return true;
  }
  const size_t dash = name.rfind('-');
  // A dash and eight digits make the 9. The date is compared as a plain number, so 20240131 sorts
  // before 20240201.
  if (dash != std::string::npos && dash > 0 && name.size() - dash == 9 &&
      digitsOnly(name.substr(dash + 1))) {
    *rotated =
        Rotated{name.substr(0, dash), 1, std::stoull(name.substr(dash + 1))};
    return true;
  }
  return false;
}

}  // namespace

std::string readRotatedOldestFirst(ReadCommand *command) {
  // Runs are each their own series: their order is the table's alone.
  if (command->options.byRun()) return "";
  std::vector<std::string> &files = command->files;
  std::vector<Rotated> rotated(files.size());
  std::vector<bool> isRotated(files.size(), false);
  for (size_t i = 0; i < files.size(); ++i) {
    isRotated[i] = files[i] != "-" && rotatedName(files[i], &rotated[i]);
  }
  // The base itself, where a rotated file of it is named.
  for (size_t i = 0; i < files.size(); ++i) {
    for (size_t j = 0; j < files.size() && !isRotated[i]; ++j) {
      if (isRotated[j] && rotated[j].base == files[i] && files[i] != "-") {
        rotated[i] = Rotated{files[i], 2, 0};
        isRotated[i] = true;
      }
    }
  }
  std::map<std::string, std::vector<size_t>> groups;
  for (size_t i = 0; i < files.size(); ++i) {
    if (isRotated[i]) groups[rotated[i].base].push_back(i);
  }
  std::string told;
  for (const auto &group : groups) {
    const std::vector<size_t> &places = group.second;
    if (places.size() < 2) continue;
    std::vector<size_t> oldest = places;
    // Stable, so that names of equal age, such as F.1 and F.1.gz, keep the order they were given
    // in.
    std::stable_sort(oldest.begin(), oldest.end(),
                     [&rotated](size_t a, size_t b) {
                       return rotated[a].kind != rotated[b].kind
                                  ? rotated[a].kind < rotated[b].kind
                                  : rotated[a].order < rotated[b].order;
                     });
    if (oldest == places) continue;
    std::vector<std::string> names;
    // The names are copied out before any is written back, as a write may replace a name that a
    // later place needs. With F, x, F.1 the places are 0 and 2, and the list becomes F.1, x, F.
    for (const size_t at : oldest) names.push_back(files[at]);
    std::string list;
    for (size_t k = 0; k < places.size(); ++k) {
      files[places[k]] = names[k];
      list += (k == 0 ? "" : ", ") + names[k];
    }
    std::string text = "tarquellon-read: ";
    appendForTerminal(&text,
                      "rotated files read oldest first, as logrotate names "
                      "them: " +
                          list,
                      std::string::npos);
    told += text + "\n";
  }
  return told;
}

std::string readEachFileOnce(ReadCommand *command) {
  if (!command->options.byRun()) return "";
  return onceEach(&command->files) + onceEach(&command->options.baselines);
}
