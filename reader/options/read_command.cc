// read_command.cc: options, files and their checks.
#include "reader/options/read_command.h"

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "command_line/option_splitter.h"
#include "command_line/whole_number.h"
#include "reader/options/rate_option.h"
#include "reader/options/size_option.h"

namespace {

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

// A whole number from 1 to most, digits only.
bool parseCount(const std::string &text, uint64_t most, uint64_t *value) {
  uint64_t number = 0;
  if (!parseWholeNumber(text.c_str(), most, &number) || number == 0) {
    return false;
  }
  *value = number;
  return true;
}

// A percent from 0: digits with at most one point, a % after them or not.
bool parsePercent(std::string text, double *value) {
  if (!text.empty() && text.back() == '%') text.pop_back();
  if (text.empty() || text.size() > 12 || text.front() == '.' ||
      text.back() == '.') {
    return false;
  }
  bool point = false;
  for (const char c : text) {
    if (c == '.' && !point) {
      point = true;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  *value = std::stod(text);
  return true;
}

size_t columnsFrom(const char *columns) {
  uint64_t value = 0;
  if (!parseWholeNumber(columns, 10000, &value) || value < 20) return 80;
  return static_cast<size_t>(value);
}

}  // namespace

std::string readUsage() {
  return "Usage: tarquellon-read [OPTION]... [FILE]...\n"
         "Reads the free address-space reports in each FILE (standard input\n"
         "where there is none, or for -) and prints one row for each: its\n"
         "number and line, the regions listed, their total, the largest\n"
         "block and its start, fragmentation (1 - largest/total), its status\n"
         "and its label (the text before the report's words on its first\n"
         "line).\n"
         "A report is whole when it has its closing line and every region\n"
         "line is the module's own, with figures that agree; else it is\n"
         "damaged, cut off (no closing line), or stops short (the module\n"
         "ended its walk over the address space early, and the host's alert\n"
         "said why). A nearer limit is one the host's alert names that the\n"
         "process meets before its largest free block is used up\n"
         "(RLIMIT_AS, RLIMIT_DATA, vm.max_map_count, the commit limit).\n"
         "The room left to map is the largest free block, or what a nearer\n"
         "limit leaves where that is less; --fail-below and --fits use it.\n"
         "Then the lowest largest block, the first and last, and the trend\n"
         "of the room left to map: the median slope between every two whole\n"
         "reports (Theil-Sen), in MiB an hour over every report read, in\n"
         "whatever order the times come (in MiB a report, where not every\n"
         "report has a time), as at most 1000 points, or no clear trend where\n"
         "its 95% interval holds zero.\n"
         "Sizes are MiB below 10000 MiB, GiB below 1 TiB, TiB above.\n"
         "CSV and JSON add the report's time, as ISO 8601: its line's own in\n"
         "a container's or the journal's log, else the one its label tells\n"
         "(ISO 8601, syslog's, or seconds since the epoch); they keep exact\n"
         "figures.\n"
         "A FILE may be UTF-8 or UTF-16 with a byte-order mark, and gzip; and\n"
         "Docker's JSON log, journalctl -o json, or a CRI (Kubernetes) log.\n"
         "\n"
         "  --format=FORMAT     table (the default), csv, or json (JSON "
         "Lines,\n"
         "                      one object per report, then one of the trend)\n"
         "  --changes           under each row, what changed since the report\n"
         "                      before it (the table only)\n"
         "  --fits=SIZE         a column: how many allocations of SIZE fit\n"
         "  --fail-below=SIZE   exit 1 where a report's room left to map is\n"
         "                      smaller than SIZE\n"
         "  --fail-trend=RATE   exit 1 where the room left to map is lost "
         "faster\n"
         "                      than RATE and the trend's 95% interval holds\n"
         "                      no 0; 0 only where all of it is no faster;\n"
         "                      else, or on fewer than 5 points, 2\n"
         "  --window=DURATION|N  the trend over the latest DURATION (1h,\n"
         "                      30min, 2d) or the last N reports only\n"
         "  --writer=REGEX      each writer a series of its own, judged on "
         "its\n"
         "                      own: its name the pattern's first group in a\n"
         "                      report's label (pid=([0-9]+))\n"
         "  --forecast=SIZE     with the trend, when the room falls below\n"
         "                      SIZE (default: --fail-below's, else --fits')\n"
         "  --summary=FILE      write the trend's figures to FILE as CSV\n"
         "  --chart             a text chart of the largest block and the "
         "total\n"
         "                      over the reports, $COLUMNS or 80 wide, in "
         "place\n"
         "                      of the rows (the table only); over time where\n"
         "                      every report has a time\n"
         "  --svg=FILE          write a picture of every report's free "
         "regions\n"
         "                      by address, and of its largest block, to "
         "FILE;\n"
         "                      - for standard output, in place of the table\n"
         "  --html=FILE         write a page to explore the run to FILE: the\n"
         "                      largest block, the room left and the total\n"
         "                      over time, and the free regions by address,\n"
         "                      to point at, zoom into and open (one file,\n"
         "                      nothing fetched)\n"
         "  --threads=N         read with N threads (1 to 64; default:\n"
         "                      $TARQUELLON_READ_THREADS, else the "
         "processors,\n"
         "                      at most 8, and a file under 32 MiB on one); a\n"
         "                      pipe's rows are still shown as each read of\n"
         "                      it comes\n"
         "  --time=arrival      time each report by when its opening line was\n"
         "                      read, for a pipe or a terminal (a file is\n"
         "                      refused); --time=log (the default): the\n"
         "                      log's own\n"
         "  --runs              one row for each FILE, a run of its own, in "
         "place\n"
         "                      of the report rows: its reports, how many are\n"
         "                      whole, the lowest room left to map and its\n"
         "                      report, the room at the first and last, its\n"
         "                      own trend and forecast, and its verdict; the\n"
         "                      gates judge each run on its own\n"
         "  --baseline=FILE     a run of the baseline (again for more), the\n"
         "                      FILEs being the candidate's: the medians of\n"
         "                      the lowest room, the room at the end and the\n"
         "                      trend, the change, and whether it is more "
         "than\n"
         "                      noise (Mann-Whitney U, p <= 0.05, with 4 runs\n"
         "                      a side or more; the trends' 95% intervals "
         "with\n"
         "                      one a side; else ~); judged as --runs does;\n"
         "                      --html and --svg then draw each run's room\n"
         "                      left to map, the baseline's grey under the\n"
         "                      candidate's colour, with the medians\n"
         "  --fail-regression=PCT  exit 1 where a figure is worse than the\n"
         "                      baseline's by more than PCT percent, and more\n"
         "                      than noise; 2 where the runs are too few to\n"
         "                      tell\n"
         "  --junit=FILE        write the runs as JUnit XML to FILE: a test\n"
         "                      case a run, a failure a gate, an error for a\n"
         "                      run not read or not whole (with --runs or\n"
         "                      --baseline); where $GITHUB_ACTIONS is true,\n"
         "                      each gate failed is also an ::error line on\n"
         "                      standard error\n"
         "  --metrics=FILE      write the figures of the run (of each run,\n"
         "                      with --runs or --baseline; of each writer,\n"
         "                      with --writer) to FILE in Prometheus' text\n"
         "                      format, for node_exporter's textfile\n"
         "                      collector; again after each read of a pipe\n"
         "  -h, --help          show this and exit\n"
         "  --version           show the version and exit\n"
         "\n"
         "A long option may be cut short where no other starts the same way\n"
         "(--fail-b for --fail-below), and its value may be the next\n"
         "argument (--fits 16M). After --, every argument is a FILE.\n"
         "The files of --svg, --html, --summary, --junit and --metrics are\n"
         "written whole or not at all, once a report was read (--junit's even\n"
         "where none was), and only over a file that holds output of their\n"
         "kind already (a picture, a page, a summary, test results, metrics):\n"
         "never over an input, standard output, another output, a folder, a\n"
         "device or a pipe. A link is followed to its file, and kept. Ctrl-C\n"
         "(SIGINT, SIGTERM, SIGHUP) ends the reading and writes them from\n"
         "what was read.\n"
         "\n"
         "SIZE is a number and its unit: B (bytes), K, KiB, M, MiB, G, GiB,\n"
         "T or TiB (powers of 1024, as the report's Mb are); decimals such\n"
         "as 1.5G are allowed, down to one byte. A number alone (200) is\n"
         "refused: 200M or 200B.\n"
         "RATE is SIZE/UNIT, UNIT one of s, min, h, d or report: 10M/h,\n"
         "1M/report (a rate in time needs every report to have a time).\n"
         "\n"
         "Each damaged line is named on standard error as FILE:LINE\n"
         "(stdin:LINE for standard input).\n"
         "\n"
         "Exit status: 0 when every report is whole and no threshold was\n"
         "crossed; 1 when a --fail-below threshold was crossed, or room was\n"
         "lost faster than --fail-trend's RATE (the trend's line on standard\n"
         "error), in any run, or a --fail-regression was found; 2 for a bad\n"
         "command line, a file that cannot be read, input that holds no\n"
         "report, output that cannot be written, a report that is not whole\n"
         "(a baseline's too), or a gate that cannot tell: a --fail-trend\n"
         "whose 95% interval reaches past RATE, on fewer than five points,\n"
         "or with a RATE in time where not every report has a time; a\n"
         "--fail-regression with too few runs to test a figure, or trends in\n"
         "different units (before 1). Everything read is shown all the\n"
         "same.\n";
}

std::string terminalInputNotice(const std::string &endKeys) {
  return "tarquellon-read: reading reports from standard input, a terminal, "
         "as no FILE was named (" +
         endKeys + " ends it; --help tells more)\n";
}

namespace {

// Each take* reads one option's value into the command: what is wrong with
// it, or empty where nothing is.

// A SIZE of a byte or more.
std::string takeSize(const std::string &option, const std::string &value,
                     uint64_t *into) {
  std::string problem;
  if (!parseSize(value, into, &problem)) return option + ": " + problem;
  if (*into == 0) {
    return option + ": '" + value + "': the size must be a byte or more";
  }
  return {};
}

std::string takeRate(const std::string &option, const std::string &value,
                     std::optional<TrendRate> *into) {
  TrendRate rate;
  std::string problem;
  if (!parseRate(value, &rate, &problem)) return option + ": " + problem;
  *into = rate;
  return {};
}

// A pattern (ECMAScript's) with a group: the writer's name.
std::string takeWriter(const std::string &option, const std::string &value,
                       std::string *into) {
  try {
    if (std::regex(value).mark_count() == 0) {
      return option + ": '" + value +
             "': the pattern needs a group, (...), for the writer's name";
    }
  } catch (const std::regex_error &error) {
    return option + ": '" + value + "': not a pattern: " + error.what();
  }
  *into = value;
  return {};
}

std::string takeFile(const std::string &option, const std::string &value,
                     std::string *into) {
  *into = value;
  return value.empty() ? option + " needs a file" : std::string();
}

// A file for what is written (the report, the page), never standard output
// ("-").
std::string takeOutputFile(const std::string &option, const std::string &value,
                           const char *what, std::string *into) {
  std::string problem = takeFile(option, value, into);
  if (problem.empty() && value == "-") {
    problem =
        option + "=-: " + what + " goes to a file (./- for one of that name)";
  }
  return problem;
}

std::string takeFormat(const std::string &value, OutputFormat *into) {
  if (value == "table") {
    *into = OutputFormat::table;
  } else if (value == "csv") {
    *into = OutputFormat::csv;
  } else if (value == "json") {
    *into = OutputFormat::json;
  } else {
    return "unknown format '" + value + "' (table, csv or json)";
  }
  return {};
}

std::string takeThreads(const std::string &value, unsigned *into) {
  uint64_t threads = 0;
  if (!parseCount(value, kMostThreads, &threads)) {
    return "--threads: '" + value + "' is not a whole number from 1 to " +
           std::to_string(kMostThreads);
  }
  *into = static_cast<unsigned>(threads);
  return {};
}

std::string takeTime(const std::string &value, bool *byArrival) {
  if (value != "arrival" && value != "log") {
    return "--time: '" + value + "' is neither arrival nor log";
  }
  *byArrival = value == "arrival";
  return {};
}

std::string takePercent(const std::string &value, std::optional<double> *into) {
  double percent = 0;
  if (!parsePercent(value, &percent)) {
    return "--fail-regression: '" + value +
           "' is not a percent (10, 2.5 or 10%)";
  }
  *into = percent;
  return {};
}

std::string takeBaseline(const std::string &option, const std::string &value,
                         std::vector<std::string> *into) {
  std::string file;
  std::string problem = takeFile(option, value, &file);
  if (problem.empty()) into->push_back(file);
  return problem;
}

// One option given, into the command.
std::string takeOption(const CommandLinePiece &piece, ReadCommand *command) {
  const std::string value = piece.text == nullptr ? "" : piece.text;
  const std::string option = std::string("--") + piece.option->name;
  ReadOptions &options = command->options;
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
    if (piece.option == nullptr) {
      command->files.push_back(piece.text);
      continue;
    }
    *error = takeOption(piece, command);
    if (!error->empty()) return false;
  }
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
  if (options.pictureOnStandardOutput() &&
      (options.format != OutputFormat::table || options.changes ||
       options.chart || options.fits != 0)) {
    return "--svg=- puts the picture where the table would be: not with "
           "--changes, --chart, --fits or another --format";
  }
  return {};
}

std::string checkRuns(const ReadOptions &options) {
  if (options.byRun() &&
      (options.changes || options.chart || options.pictureOnStandardOutput())) {
    return "--runs and --baseline print runs in place of the rows: not with "
           "--changes, --chart or --svg=-";
  }
  if (options.runs && !options.baselines.empty() &&
      options.format == OutputFormat::csv) {
    return "--format=csv: the runs and the comparison with the baseline each "
           "need a CSV of their own (--runs, or --baseline)";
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

std::string checkFilesApart(const ReadOptions &options) {
  const std::string *paths[] = {&options.svgPath, &options.htmlPath,
                                &options.summaryPath, &options.junitPath,
                                &options.metricsPath};
  constexpr size_t kPaths = sizeof paths / sizeof paths[0];
  for (size_t i = 0; i < kPaths; ++i) {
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
  command->options.showFiles = command->files.size() > 1;
  if (command->options.showFiles) command->options.files = command->files;
}

}  // namespace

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
    command.action = ReadAction::usageError;
    command.error = error;
  }
  return command;
}
