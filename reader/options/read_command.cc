// read_command.cc: options, files and their checks.
#include "reader/options/read_command.h"

#include <string>

#include "command_line/option_splitter.h"
#include "command_line/whole_number.h"
#include "reader/options/option_values.h"
#include "reader/options/rate_option.h"

namespace {

// Turns the command line into a ReadCommand, or into a usage error with its message. takeArguments
// walks the pieces OptionSplitter cuts, and takeOption stores each option by its key here, mostly
// through the take* functions. Only when all are stored does clashOf look for options that do not
// go together, as a clash must be found whatever order they were given in. settleFiles then fills
// in standard input and what the report says of its files. The first problem found ends the work.
enum ReadOption : int {
  kFormat,
  kChanges,
  kFits,
  kFailBelow,
  kFailTrend,
  kWindow,
  kWriter,
  kForecast,
  kSummary,
  kChart,
  kSvg,
  kHtml,
  kThreads,
  kTime,
  kRuns,
  kBaseline,
  kFailRegression,
  kJunit,
  kMetrics,
  kHelp,
  kVersion,
};

// The last field is the key takeOption switches on, so an option needs its entry here, its
// enumerator and its case there.
constexpr OptionEntry kReadOptions[] = {
    {"format", '\0', OptionValue::required, kFormat},
    {"changes", '\0', OptionValue::none, kChanges},
    {"fits", '\0', OptionValue::required, kFits},
    {"fail-below", '\0', OptionValue::required, kFailBelow},
    {"fail-trend", '\0', OptionValue::required, kFailTrend},
    {"window", '\0', OptionValue::required, kWindow},
    {"writer", '\0', OptionValue::required, kWriter},
    {"forecast", '\0', OptionValue::required, kForecast},
    {"summary", '\0', OptionValue::required, kSummary},
    {"chart", '\0', OptionValue::none, kChart},
    {"svg", '\0', OptionValue::required, kSvg},
    {"html", '\0', OptionValue::required, kHtml},
    {"threads", '\0', OptionValue::required, kThreads},
    {"time", '\0', OptionValue::required, kTime},
    {"runs", '\0', OptionValue::none, kRuns},
    {"baseline", '\0', OptionValue::required, kBaseline},
    {"fail-regression", '\0', OptionValue::required, kFailRegression},
    {"junit", '\0', OptionValue::required, kJunit},
    {"metrics", '\0', OptionValue::required, kMetrics},
    {"help", 'h', OptionValue::none, kHelp},
    {"version", '\0', OptionValue::none, kVersion},
};

size_t columnsFrom(const char *columns) {
  uint64_t value = 0;
  // Below 20, above 10000 or not a number gives 80: "19" becomes 80, "20" stays 20.
  if (!parseWholeNumber(columns, 10000, &value) || value < 20) return 80;
  return static_cast<size_t>(value);
}

// One option given, into the command.
std::string takeOption(const CommandLinePiece &piece, ReadCommand *command) {
  // A std::string cannot be built from a null pointer, so an option without text gets an empty
  // value.
  const std::string value = piece.text == nullptr ? "" : piece.text;
  // Messages use the long name, even where the short one was typed.
  const std::string option = std::string("--") + piece.option->name;
  ReadOptions &options = command->options;
  // Each enumerator has its case and there is no default, so a compiler can warn of a new option
  // left out. Cases that break reach the empty return, which means nothing was wrong.
  switch (static_cast<ReadOption>(piece.option->key)) {
    case kHelp:
      command->action = ReadAction::help;
      break;
    case kVersion:
      command->action = ReadAction::version;
      break;
    case kChanges:
      options.changes = true;
      break;
    case kChart:
      options.chart = true;
      break;
    case kRuns:
      options.runs = true;
      break;
    case kFormat:
      return takeFormat(value, &options.format);
    case kFits:
      return takeSize(option, value, &options.fits);
    case kFailBelow:
      return takeSize(option, value, &options.failBelow);
    case kFailTrend:
      return takeRate(option, value, &options.failTrend);
    case kWriter:
      return takeWriter(option, value, &options.writer);
    case kWindow: {
      std::string problem;
      // parseWindow knows nothing of the option's name, so it is put before the problem here.
      return parseWindow(value, &options.window, &problem)
                 ? std::string()
                 : option + ": " + problem;
    }
    case kForecast:
      return takeSize(option, value, &options.forecast);
    case kSummary:
      return takeFile(option, value, &options.summaryPath);
    case kThreads:
      return takeThreads(value, &command->threads);
    case kTime:
      return takeTime(value, &command->timeByArrival);
    case kBaseline:
      return takeBaseline(option, value, &options.baselines);
    case kFailRegression:
      return takePercent(value, &options.failRegression);
    case kJunit:
      return takeOutputFile(option, value, "the report", &options.junitPath);
    case kMetrics:
      return takeOutputFile(option, value, "the text for Prometheus",
                            &options.metricsPath);
    // Unlike the other pictures and pages this takes "-", which asks for the picture on standard
    // output; checkOutputs and checkRuns then limit what may go with it.
    case kSvg:
      return takeFile(option, value, &options.svgPath);
    case kHtml:
      return takeOutputFile(option, value, "the page", &options.htmlPath);
  }
  return {};
}

// Each option and FILE of the command line into the command, up to the first
// that is wrong; false there, with *error saying what is wrong.
bool takeArguments(int argc, const char *const *argv, ReadCommand *command,
                   std::string *error) {
  OptionSplitter splitter(argc, argv, kReadOptions);
  CommandLinePiece piece;
  UsageMessage message;
  OptionSplitter::Next next;
  while ((next = splitter.next(&piece, &message)) ==
         OptionSplitter::Next::piece) {
    // A piece without an option is a FILE; files keep the order they were named in.
    if (piece.option == nullptr) {
      command->files.push_back(piece.text);
      continue;
    }
    *error = takeOption(piece, command);
    if (!error->empty()) return false;
  }
  // The loop ends both at the end of the arguments and at an error of the splitter's own, and only
  // the latter has a message to pass on.
  if (next != OptionSplitter::Next::error) return true;
  *error = message.text;
  return false;
}

// Each check* says why options given do not go together, or is empty.

// What takes the table's place, or is drawn over it.
std::string checkOutputs(const ReadOptions &options) {
  if (options.format != OutputFormat::table &&
      (options.changes || options.chart)) {
    return "--changes and --chart go with the table only";
  }
  // A fits of 0 means --fits was not given, since takeSize refuses a size of zero.
  if (options.pictureOnStandardOutput() &&
      (options.format != OutputFormat::table || options.changes ||
       options.chart || options.fits != 0)) {
    return "--svg=- puts the picture where the table would be: not with "
           "--changes, --chart, --fits or another --format";
  }
  return {};
}

// byRun() covers the rules --runs and --baseline share; the others look at one of the two, or at
// both together.
std::string checkRuns(const ReadOptions &options) {
  if (options.byRun() &&
      (options.changes || options.chart || options.pictureOnStandardOutput())) {
    return "--runs and --baseline print runs in place of the rows: not with "
           "--changes, --chart or --svg=-";
  }
  // Either option alone may go with CSV; only the two together would put two tables in one output.
  if (options.runs && !options.baselines.empty() &&
      options.format == OutputFormat::csv) {
    return "--format=csv: the runs and the comparison with the baseline each "
           "need a CSV of their own (--runs, or --baseline)";
  }
  if (!options.writer.empty() && options.byRun()) {
    return "--writer and --runs or --baseline do not go together: a run is "
           "its file, judged whole, not by writer";
  }
  if (options.failRegression && options.baselines.empty()) {
    return "--fail-regression needs a --baseline to compare with";
  }
  if (!options.junitPath.empty() && !options.byRun()) {
    return "--junit writes a test case for each run: give --runs or "
           "--baseline";
  }
  return {};
}

// Paths not given are empty and are passed over, so two absent options do not clash. Names are
// compared as text, which also catches --svg=- beside --summary=-.
std::string checkFilesApart(const ReadOptions &options) {
  const std::string *paths[] = {&options.svgPath, &options.htmlPath,
                                &options.summaryPath, &options.junitPath,
                                &options.metricsPath};
  constexpr size_t kPaths = sizeof paths / sizeof paths[0];
  for (size_t i = 0; i < kPaths; ++i) {
    // Starting past i compares each pair once and no path with itself.
    for (size_t j = i + 1; j < kPaths; ++j) {
      if (!paths[i]->empty() && *paths[i] == *paths[j]) {
        return "--svg, --html, --summary, --junit and --metrics each need a "
               "file of their own";
      }
    }
  }
  return {};
}

// Why the options given do not go together, the first reason found; empty
// where they do.
std::string clashOf(const ReadOptions &options) {
  // The order here decides which reason is told where several hold. A new check needs the same
  // signature to join the list.
  for (const auto check : {checkOutputs, checkRuns, checkFilesApart}) {
    std::string clash = check(options);
    if (!clash.empty()) return clash;
  }
  return {};
}

// Standard input where no FILE was named; the files named beside the rows
// where there are several.
void settleFiles(ReadCommand *command) {
  if (command->files.empty()) {
    command->files.push_back("-");
    command->noFileNamed = true;
  }
  // Counted after "-" is added, so standard input alone is one file and is not named beside the
  // rows.
  command->options.showFiles = command->files.size() > 1;
  if (command->options.showFiles) command->options.files = command->files;
}

}  // namespace

// Help and version skip the clash checks and settleFiles, so --help works beside options that
// clash, and the file list may then be empty. A caller can count on at least one file only where
// the action is read.
ReadCommand parseReadCommand(int argc, const char *const *argv,
                             const char *columns) {
  ReadCommand command;
  command.options.columns = columnsFrom(columns);
  std::string error;
  bool wrong = !takeArguments(argc, argv, &command, &error);
  if (!wrong && command.action == ReadAction::read) {
    error = clashOf(command.options);
    wrong = !error.empty();
    if (!wrong) settleFiles(&command);
  }
  if (wrong) {
    // This replaces an action already set, so a bad option after --help still ends as a usage
    // error.
    command.action = ReadAction::usageError;
    command.error = error;
  }
  return command;
}
