// read_command.cc: options, files and their checks.
#include "reader/options/read_command.h"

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
  kHelp,
  kVersion,
};

constexpr OptionEntry kReadOptions[] = {
    {"format", '\0', OptionValue::required, kFormat},
    {"changes", '\0', OptionValue::none, kChanges},
    {"fits", '\0', OptionValue::required, kFits},
    {"fail-below", '\0', OptionValue::required, kFailBelow},
    {"fail-trend", '\0', OptionValue::required, kFailTrend},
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
         "said why). A nearer limit is one the host's alert told of that the\n"
         "process meets before its largest free block is used up\n"
         "(RLIMIT_AS, RLIMIT_DATA, vm.max_map_count, the commit limit).\n"
         "The room left to map is the largest free block, or what a nearer\n"
         "limit leaves where that is less; --fail-below and --fits use it.\n"
         "Then the lowest largest block, the first and last, and the trend\n"
         "of the room left to map: the median slope between every two whole\n"
         "reports (Theil-Sen), in MiB an hour over the hour before the latest\n"
         "time read, in whatever order the times come (in MiB a report over\n"
         "the last 100, where not every report has a time), or no clear trend\n"
         "where its 95% interval holds zero.\n"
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
         "  --fail-trend=RATE   exit 1 where the trend is clear and the room\n"
         "                      left to map is lost faster than RATE\n"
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
         "                      at most 8); a pipe's rows are still shown as\n"
         "                      each read of it comes\n"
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
         "                      one a side; else ~); judged as --runs does\n"
         "  --fail-regression=PCT  exit 1 where a figure is worse than the\n"
         "                      baseline's by more than PCT percent, and more\n"
         "                      than noise\n"
         "  --junit=FILE        write the runs as JUnit XML to FILE: a test\n"
         "                      case a run, a failure a gate, an error for a\n"
         "                      run not read or not whole (with --runs or\n"
         "                      --baseline); where $GITHUB_ACTIONS is true,\n"
         "                      each gate failed is also an ::error line on\n"
         "                      standard error\n"
         "  -h, --help          show this and exit\n"
         "  --version           show the version and exit\n"
         "\n"
         "A long option may be cut short where no other starts the same way\n"
         "(--fail-b for --fail-below), and its value may be the next\n"
         "argument (--fits 16M). After --, every argument is a FILE.\n"
         "The files of --svg, --html, --summary and --junit are written whole\n"
         "or not at all, once a report was read (--junit's even where none\n"
         "was), and only over a file that holds output of their kind already\n"
         "(a picture, a page, a summary, test results).\n"
         "\n"
         "SIZE is bytes, or a number with K, KiB, M, MiB, G, GiB, T or TiB\n"
         "(powers of 1024, as the report's Mb are); decimals such as 1.5G\n"
         "are allowed, down to one byte.\n"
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
         "(a baseline's too), or a --fail-trend that cannot be judged: a\n"
         "RATE in time where not every report has a time, or too few reports\n"
         "to bound the trend (before 1). Everything read is shown all the\n"
         "same.\n";
}

std::string terminalInputNotice(const std::string &endKeys) {
  return "tarquellon-read: reading reports from standard input, a terminal, "
         "as no FILE was named (" +
         endKeys + " ends it; --help tells more)\n";
}

ReadCommand parseReadCommand(int argc, const char *const *argv,
                             const char *columns) {
  ReadCommand command;
  command.options.columns = columnsFrom(columns);
  const auto fail = [&command](const std::string &error) {
    command.action = ReadAction::usageError;
    command.error = error;
    return command;
  };
  OptionSplitter splitter(argc, argv, kReadOptions);
  CommandLinePiece piece;
  UsageMessage message;
  OptionSplitter::Next next;
  while ((next = splitter.next(&piece, &message)) ==
         OptionSplitter::Next::piece) {
    if (piece.option == nullptr) {
      command.files.push_back(piece.text);
      continue;
    }
    const std::string value = piece.text == nullptr ? "" : piece.text;
    const std::string option = std::string("--") + piece.option->name;
    // A SIZE of a byte or more, or a FILE, for this option.
    std::string problem;
    const auto takeSize = [&value, &problem](uint64_t *into) {
      if (!parseSize(value, into, &problem)) return false;
      if (*into != 0) return true;
      problem = "'" + value + "': the size must be a byte or more";
      return false;
    };
    const auto sizeError = [&option, &problem] {
      return option + ": " + problem;
    };
    const auto takeFile = [&value](std::string *into) {
      *into = value;
      return !value.empty();
    };
    switch (static_cast<ReadOption>(piece.option->key)) {
      case kHelp:
        command.action = ReadAction::help;
        break;
      case kVersion:
        command.action = ReadAction::version;
        break;
      case kChanges:
        command.options.changes = true;
        break;
      case kChart:
        command.options.chart = true;
        break;
      case kFormat:
        if (value == "table") {
          command.options.format = OutputFormat::table;
        } else if (value == "csv") {
          command.options.format = OutputFormat::csv;
        } else if (value == "json") {
          command.options.format = OutputFormat::json;
        } else {
          return fail("unknown format '" + value + "' (table, csv or json)");
        }
        break;
      case kFits:
        if (!takeSize(&command.options.fits)) return fail(sizeError());
        break;
      case kFailBelow:
        if (!takeSize(&command.options.failBelow)) return fail(sizeError());
        break;
      case kFailTrend: {
        TrendRate rate;
        if (!parseRate(value, &rate, &problem)) return fail(sizeError());
        command.options.failTrend = rate;
        break;
      }
      case kForecast:
        if (!takeSize(&command.options.forecast)) return fail(sizeError());
        break;
      case kSummary:
        if (!takeFile(&command.options.summaryPath)) {
          return fail(option + " needs a file");
        }
        break;
      case kThreads: {
        uint64_t threads = 0;
        if (!parseCount(value, kMostThreads, &threads)) {
          return fail("--threads: '" + value +
                      "' is not a whole number from 1 to " +
                      std::to_string(kMostThreads));
        }
        command.threads = static_cast<unsigned>(threads);
        break;
      }
      case kTime:
        if (value != "arrival" && value != "log") {
          return fail("--time: '" + value + "' is neither arrival nor log");
        }
        command.timeByArrival = value == "arrival";
        break;
      case kRuns:
        command.options.runs = true;
        break;
      case kBaseline: {
        std::string file;
        if (!takeFile(&file)) return fail(option + " needs a file");
        command.options.baselines.push_back(file);
        break;
      }
      case kFailRegression: {
        double percent = 0;
        if (!parsePercent(value, &percent)) {
          return fail("--fail-regression: '" + value +
                      "' is not a percent (10, 2.5 or 10%)");
        }
        command.options.failRegression = percent;
        break;
      }
      case kJunit:
        if (!takeFile(&command.options.junitPath)) {
          return fail(option + " needs a file");
        }
        if (value == "-") {
          return fail(
              "--junit=-: the report goes to a file (./- for one of "
              "that name)");
        }
        break;
      case kSvg:
        if (!takeFile(&command.options.svgPath)) {
          return fail(option + " needs a file");
        }
        break;
      case kHtml:
        if (!takeFile(&command.options.htmlPath)) {
          return fail(option + " needs a file");
        }
        if (value == "-") {
          return fail(
              "--html=-: the page goes to a file (./- for one of that "
              "name)");
        }
        break;
    }
  }
  if (next == OptionSplitter::Next::error) return fail(message.text);
  if (command.action != ReadAction::read) return command;
  if (command.options.format != OutputFormat::table &&
      (command.options.changes || command.options.chart)) {
    return fail("--changes and --chart go with the table only");
  }
  if (command.options.pictureOnStandardOutput() &&
      (command.options.format != OutputFormat::table ||
       command.options.changes || command.options.chart ||
       command.options.fits != 0)) {
    return fail(
        "--svg=- puts the picture where the table would be: not with "
        "--changes, --chart, --fits or another --format");
  }
  const ReadOptions &written = command.options;
  if (written.byRun() &&
      (written.changes || written.chart || written.pictureOnStandardOutput())) {
    return fail(
        "--runs and --baseline print runs in place of the rows: not with "
        "--changes, --chart or --svg=-");
  }
  if (written.runs && !written.baselines.empty() &&
      written.format == OutputFormat::csv) {
    return fail(
        "--format=csv: the runs and the comparison with the baseline each "
        "need a CSV of their own (--runs, or --baseline)");
  }
  if (written.failRegression && written.baselines.empty()) {
    return fail("--fail-regression needs a --baseline to compare with");
  }
  if (!written.junitPath.empty() && !written.byRun()) {
    return fail(
        "--junit writes a test case for each run: give --runs or "
        "--baseline");
  }
  const std::string *paths[] = {&written.svgPath, &written.htmlPath,
                                &written.summaryPath, &written.junitPath};
  for (size_t i = 0; i < 4; ++i) {
    for (size_t j = i + 1; j < 4; ++j) {
      if (!paths[i]->empty() && *paths[i] == *paths[j]) {
        return fail(
            "--svg, --html, --summary and --junit each need a file of their "
            "own");
      }
    }
  }
  if (command.files.empty()) {
    command.files.push_back("-");
    command.noFileNamed = true;
  }
  command.options.showFiles = command.files.size() > 1;
  if (command.options.showFiles) command.options.files = command.files;
  return command;
}
