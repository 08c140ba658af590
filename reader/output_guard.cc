// output_guard.cc: the output files' identities against the inputs', and
// their first bytes against their kind.
#include "reader/output_guard.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <utility>

#include "reader/input/byte_source.h"
#include "reader/output_file.h"
#include "reader/rows/trend_text.h"

namespace {

// Why output of this kind may not go to path, or "".
std::string refusedOutput(const std::string &path, OutputKind kind) {
  const PathKind at = pathKindOf(path);
  // Nothing is there to be lost, so output of any kind may go to this path.
  if (at == PathKind::none) return "";
  std::string start;
  if (at == PathKind::regular) {
    // What cannot be read cannot be told from a log: its rename over it
    // would lose it where the folder is writable.
    FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
      return path + " exists and cannot be read to tell it is a " +
             outputKindName(kind) + " (" + std::strerror(errno) +
             "): name another";
    }
    start.resize(kOutputFileLook);
    // Cut to what was read: a file of 100 bytes leaves 100, one of 10,000 leaves its first 4096,
    // and an empty one leaves an empty start, which counts as replaceable.
    start.resize(std::fread(&start[0], 1, start.size(), file));
    std::fclose(file);
    const std::string header = trendCsv(0, Trend{}, Forecast{});
    if (holdsOutputOf(kind, start, header)) return "";
  }
  // A folder or a device comes here without being opened; only a regular file is read.
  return path + " exists and is not a " + outputKindName(kind) +
         ": name another";
}

// The input that a file of this identity would be written over, or "".
std::string inputUnder(const ReadCommand &command,
                       const FileIdentity &written) {
  // Without a known identity there is nothing to compare, so no input is matched.
  if (!written.known) return "";
  for (const std::string &path : command.files) {
    FileIdentity input;
    if (path == "-") {
      // Standard input has no path to look up, so it is opened to learn its identity; if that
      // fails, input keeps its default one.
      ByteSource standardInput;
      std::string error;
      if (standardInput.open(path, &error)) input = standardInput.identity();
    } else {
      input = identityOf(path);
    }
    if (input == written) return shownName(path);
  }
  return "";
}

}  // namespace

void refuseOutputOverInput(ReadCommand *command) {
  const ReadOptions &options = command->options;
  // With the picture on standard output, the file that would be written over is the one that
  // output was redirected to, so its identity is compared instead of a path's.
  const FileIdentity picture = options.pictureOnStandardOutput()
                                   ? standardOutputIdentity()
                                   : identityOf(options.svgPath);
  const FileIdentity summary = identityOf(options.summaryPath);
  const FileIdentity page = identityOf(options.htmlPath);
  for (const auto &[option, path, identity] :
       {std::tuple{"--svg=", options.svgPath, picture},
        std::tuple{"--summary=", options.summaryPath, summary},
        std::tuple{"--html=", options.htmlPath, page},
        std::tuple{"--junit=", options.junitPath,
                   identityOf(options.junitPath)},
        std::tuple{"--metrics=", options.metricsPath,
                   identityOf(options.metricsPath)}}) {
    // An empty path names no output. The test of the action also keeps the first match: it turns
    // the command into a usage error, so the later entries are passed over. Where both --svg= and
    // --html= name inputs, the error is about --svg=.
    if (command->action != ReadAction::read || path.empty()) continue;
    const std::string input = inputUnder(*command, identity);
    if (!input.empty()) {
      command->action = ReadAction::usageError;
      command->error = option + path + " would write over the input " + input;
    }
  }
}

std::string refusedOutputFile(const ReadCommand &command) {
  const ReadOptions &options = command.options;
  for (const auto &[path, kind] :
       {std::pair{options.svgPath, OutputKind::picture},
        std::pair{options.summaryPath, OutputKind::summary},
        std::pair{options.htmlPath, OutputKind::page},
        std::pair{options.junitPath, OutputKind::junit},
        std::pair{options.metricsPath, OutputKind::metrics}}) {
    // A path of "-" is not looked up as a file here.
    if (command.action != ReadAction::read || path.empty() || path == "-") {
      continue;
    }
    const std::string refused = refusedOutput(path, kind);
    // The first refusal in the order of the list is returned, and the paths after it are not
    // looked at.
    if (!refused.empty()) return refused;
  }
  return "";
}
