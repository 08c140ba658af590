// output_guard.cc: the output files' identities against the inputs', each
// other's and standard output's, and their first bytes against their kind.
#include "reader/output/output_guard.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <vector>

#include "reader/input/byte_source.h"
#include "reader/rows/trend_text.h"
#include "reader/text/outside_text.h"

namespace {

// Why output of this kind may not replace the regular file at target, its
// path as given named, or "".
std::string refusedContents(const std::string &path, const std::string &target,
                            OutputKind kind) {
  // What cannot be read cannot be told from a log: its rename over it
  // would lose it where the folder is writable.
  FILE *file = std::fopen(target.c_str(), "rb");
  if (file == nullptr) {
    return terminalText(path) + " exists and cannot be read to tell it is a " +
           outputKindName(kind) + " (" + std::strerror(errno) +
           "): name another";
  }
  std::string start(kOutputFileLook, '\0');
  start.resize(std::fread(&start[0], 1, start.size(), file));
  std::fclose(file);
  const std::string header = trendCsv(0, Trend{}, Forecast{});
  if (holdsOutputOf(kind, start, header)) return "";
  return terminalText(path) + " exists and is not a " + outputKindName(kind) +
         ": name another";
}

// Every input the command reads: its files and its baselines.
std::vector<std::string> inputsOf(const ReadCommand &command) {
  std::vector<std::string> inputs = command.files;
  inputs.insert(inputs.end(), command.options.baselines.begin(),
                command.options.baselines.end());
  return inputs;
}

FileIdentity inputIdentity(const std::string &path) {
  if (path != "-") return identityOf(path);
  ByteSource standardInput;
  std::string error;
  if (!standardInput.open(path, &error)) return FileIdentity{};
  return standardInput.identity();
}

// The input that a file of this identity would be written over, or "".
std::string inputUnder(const ReadCommand &command,
                       const FileIdentity &written) {
  if (!written.known) return "";
  for (const std::string &path : inputsOf(command)) {
    if (inputIdentity(path) == written) return shownName(path);
  }
  return "";
}

// What tells one output's file from another's: the file, or where it is
// not there yet, its folder and name.
struct Place {
  FileIdentity file;
  FileIdentity folder;
  std::string name;
  bool operator==(const Place &other) const {
    if (file.known || other.file.known) return file == other.file;
    return folder == other.folder && name == other.name;
  }
};

}  // namespace

void refuseOutputOverInput(ReadCommand *command) {
  const ReadOptions &options = command->options;
  const FileIdentity picture = options.pictureOnStandardOutput()
                                   ? standardOutputIdentity()
                                   : identityOf(options.svgPath);
  for (const auto &[option, path, identity] :
       {std::tuple{"--svg=", options.svgPath, picture},
        std::tuple{"--summary=", options.summaryPath,
                   identityOf(options.summaryPath)},
        std::tuple{"--html=", options.htmlPath, identityOf(options.htmlPath)},
        std::tuple{"--junit=", options.junitPath,
                   identityOf(options.junitPath)},
        std::tuple{"--metrics=", options.metricsPath,
                   identityOf(options.metricsPath)}}) {
    if (command->action != ReadAction::read || path.empty()) continue;
    const std::string input = inputUnder(*command, identity);
    if (!input.empty()) {
      command->action = ReadAction::usageError;
      command->error =
          option + terminalText(path) + " would write over the input " + input;
    }
  }
}

std::string standardOutputOverInput(const ReadCommand &command) {
  const std::string input = inputUnder(command, standardOutputIdentity());
  return input.empty() ? "" : input + " is both input and output";
}

std::string openOutputFiles(const ReadCommand &command, OutputFiles *files) {
  const ReadOptions &options = command.options;
  const FileIdentity standardOutput = standardOutputIdentity();
  struct Named {
    const char *option;
    std::string path;
    Place place;
  };
  std::vector<Named> opened;
  for (const auto &[option, path, kind, file] :
       {std::tuple{"--svg", options.svgPath, OutputKind::picture,
                   &files->picture},
        std::tuple{"--summary", options.summaryPath, OutputKind::summary,
                   &files->summary},
        std::tuple{"--html", options.htmlPath, OutputKind::page, &files->page},
        std::tuple{"--junit", options.junitPath, OutputKind::junit,
                   &files->junit},
        std::tuple{"--metrics", options.metricsPath, OutputKind::metrics,
                   &files->metrics}}) {
    if (path.empty() || (kind == OutputKind::picture && path == "-")) {
      continue;
    }
    std::string refused;
    std::string target;
    std::string error;
    Place place;
    if (!followLinks(path, &target, &error)) {
      refused = "cannot write " + terminalText(path) + ": " + error;
    } else if ((place.file = identityOf(path)).known) {
      // A link the system follows to what its text does not name (a
      // descriptor of /proc/self/fd) is not a file to write through.
      if (pathKindOf(path) != PathKind::regular) {
        refused = terminalText(path) + " exists and is not a " +
                  outputKindName(kind) + ": name another";
      } else if (!(identityOf(target) == place.file)) {
        refused = terminalText(path) +
                  " is not a file that can be replaced: name another";
      } else if (place.file == standardOutput) {
        refused =
            terminalText(path) + " is standard output: name another" +
            (kind == OutputKind::picture ? " (--svg=- writes there)" : "");
      } else {
        refused = refusedContents(path, target, kind);
      }
    } else {
      std::string folder;
      splitPath(target, &folder, &place.name);
      place.folder = identityOf(folder);
    }
    for (const Named &before : opened) {
      if (refused.empty() && before.place == place) {
        refused = std::string(option) + "=" + terminalText(path) + " and " +
                  before.option + "=" + terminalText(before.path) +
                  " name the same file: name another";
      }
    }
    if (refused.empty() && !file->open(path, &error)) {
      refused = "cannot write " + terminalText(path) + ": " + error;
    }
    if (!refused.empty()) {
      for (OutputFile *each : {&files->picture, &files->summary, &files->page,
                               &files->junit, &files->metrics}) {
        each->discard();
      }
      return refused;
    }
    opened.push_back(Named{option, path, place});
  }
  return "";
}
