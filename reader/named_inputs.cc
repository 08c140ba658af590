// named_inputs.cc: the names of one file found by the file's identity.
#include "reader/named_inputs.h"

#include "reader/input/byte_source.h"
#include "reader/text/text_escape.h"

namespace {

std::string onceEach(std::vector<std::string> *paths) {
  std::string told;
  std::vector<std::string> kept;
  std::vector<FileIdentity> identities;
  for (const std::string &path : *paths) {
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

}  // namespace

std::string readEachFileOnce(ReadCommand *command) {
  if (!command->options.byRun()) return "";
  return onceEach(&command->files) + onceEach(&command->options.baselines);
}
