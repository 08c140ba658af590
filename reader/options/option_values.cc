// option_values.cc: each option's value read and checked.
#include "reader/options/option_values.h"

#include <regex>

#include "command_line/whole_number.h"
#include "reader/options/rate_option.h"
#include "reader/options/read_command.h"
#include "reader/options/size_option.h"

namespace {

// A whole number from 1 to most, digits only.
bool parseCount(const std::string &text, uint64_t most, uint64_t *value) {
  uint64_t number = 0;
  // Zero is refused here, and *value is left as it was on any failure.
  if (!parseWholeNumber(text.c_str(), most, &number) || number == 0) {
    return false;
  }
  *value = number;
  return true;
}

// A percent from 0: digits with at most one point, a % after them or not.
bool parsePercent(std::string text, double *value) {
  // One % is dropped, so "10%" is read as "10", while "%" alone becomes empty and is refused next.
  if (!text.empty() && text.back() == '%') text.pop_back();
  // With a digit needed at both ends, the loop below leaves only plain decimals for std::stod:
  // "2.5" passes, ".5", "5." and "-5" do not.
  if (text.empty() || text.size() > 12 || text.front() == '.' ||
      text.back() == '.') {
    return false;
  }
  bool point = false;
  for (const char c : text) {
    // Only the first point is taken here; the second in "1.2.3" falls to the next branch and is
    // refused as no digit.
    if (c == '.' && !point) {
      point = true;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  *value = std::stod(text);
  return true;
}

}  // namespace

// A SIZE of a byte or more.
std::string takeSize(const std::string &option, const std::string &value,
                     uint64_t *into) {
  std::string problem;
  if (!parseSize(value, into, &problem)) return option + ": " + problem;
  // parseSize takes "0B" as a size, so zero has to be turned down here.
  if (*into == 0) {
    return option + ": '" + value + "': the size must be a byte or more";
  }
  return {};
}

// The rate is parsed into a local, so *into stays as it was when the value is refused.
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
    // The pattern is compiled only to check it, and its text is what is stored. mark_count counts
    // capturing groups, so "(?:a)" has none and is refused.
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

// *into is set even where the value is empty, so a caller has to go by the returned problem.
std::string takeFile(const std::string &option, const std::string &value,
                     std::string *into) {
  *into = value;
  return value.empty() ? option + " needs a file" : std::string();
}

// A file for what is written (the report, the page), never standard output
// ("-").
std::string takeOutputFile(const std::string &option, const std::string &value,
                           const char *what, std::string *into) {
  // The check for an empty value comes first, so "-" is looked at only where a file was given.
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

// The flag is set either way, so a later --time=log undoes an earlier --time=arrival.
std::string takeTime(const std::string &value, bool *byArrival) {
  if (value != "arrival" && value != "log") {
    return "--time: '" + value + "' is neither arrival nor log";
  }
  *byArrival = value == "arrival";
  return {};
}

// The optional keeps a given 0 apart from no option at all: checkRuns tests only whether it holds
// a value.
std::string takePercent(const std::string &value, std::optional<double> *into) {
  double percent = 0;
  if (!parsePercent(value, &percent)) {
    return "--fail-regression: '" + value +
           "' is not a percent (10, 2.5 or 10%)";
  }
  *into = percent;
  return {};
}

// Each --baseline adds to the list, where takeFile replaces. Going through a local keeps an empty
// name out of it.
std::string takeBaseline(const std::string &option, const std::string &value,
                         std::vector<std::string> *into) {
  std::string file;
  std::string problem = takeFile(option, value, &file);
  if (problem.empty()) into->push_back(file);
  return problem;
}
