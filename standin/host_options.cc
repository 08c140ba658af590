// host_options.cc: parses the stand-in host's options.
#include "standin/host_options.h"

#include <cstring>

namespace {

// A whole decimal number from 0 to most, digits only.
bool parseCount(const char *text, unsigned long most, unsigned long *value) {
  if (*text == '\0') return false;
  unsigned long result = 0;
  for (const char *c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return false;
    const auto digit = static_cast<unsigned long>(*c - '0');
    if (result > (most - digit) / 10) return false;
    result = result * 10 + digit;
  }
  *value = result;
  return true;
}

std::string badNumber(const char *option, const char *value,
                      unsigned long most) {
  return std::string(option) + ": '" + value +
         "' is not a whole number from 0 to " + std::to_string(most);
}

}  // namespace

std::string parseHostOptions(int argc, const char *const *argv,
                             bool firstIsProgramName, HostOptions *options) {
  for (int i = firstIsProgramName ? 1 : 0; i < argc; ++i) {
    const char *arg = argv[i];
    const char *equals = std::strchr(arg, '=');
    const std::string name =
        equals == nullptr ? std::string(arg) : std::string(arg, equals);
    const char *value = equals == nullptr ? nullptr : equals + 1;
    const bool takesValue = name == "--fires" || name == "--interval" ||
                            name == "--input" || name == "--module-name";
    const bool isFlag = name == "--alloc-error" || name == "--trace" ||
                        name == "--help" || name == "-h" || name == "--version";
    if (!takesValue && !isFlag) {
      return std::strncmp(arg, "-", 1) == 0
                 ? "unknown option '" + std::string(arg) + "'"
                 : "unexpected argument '" + std::string(arg) + "'";
    }
    if (isFlag && value != nullptr) return name + " takes no value";
    if (takesValue && value == nullptr)
      return name + " needs a value: " + name + "=...";
    if (name == "--fires") {
      if (!parseCount(value, kMostFires, &options->fires)) {
        return badNumber("--fires", value, kMostFires);
      }
    } else if (name == "--interval") {
      if (!parseCount(value, kLongestIntervalMs, &options->intervalMs)) {
        return badNumber("--interval", value, kLongestIntervalMs);
      }
    } else if (name == "--input") {
      if (*value == '\0') return "--input needs a file name";
      options->hasInput = true;
      options->inputPath = value;
    } else if (name == "--module-name") {
      if (std::strlen(value) >= kLongestModuleName) {
        return "--module-name: at most " +
               std::to_string(kLongestModuleName - 1) + " bytes";
      }
      options->moduleName = value;
    } else if (name == "--alloc-error") {
      options->allocError = true;
    } else if (name == "--trace") {
      options->trace = true;
    } else if (name == "--version") {
      options->version = true;
    } else {
      options->help = true;
    }
  }
  return "";
}

const char *hostUsage() {
  return "Usage: tarquellon [OPTION]...\n"
         "Runs the module for one session: meta-type set-up, port check-in,\n"
         "the firings, port check-out. Each firing prints the free\n"
         "address-space report on standard output; the host's own messages\n"
         "go to standard error. The exit status is 0 when every call into\n"
         "the module answered 0, else the last status it answered (3: an\n"
         "allocation failed); 1 when standard output could not be written\n"
         "(the firings stop there) or the host ran out of memory; 2 for a\n"
         "bad command line. A report that stops short says why in an alert\n"
         "on standard error; the status stays the module's.\n"
         "\n"
         "  --fires=N        fire N times (0 to 1000000; default 1)\n"
         "  --interval=MS    wait MS milliseconds between firings (0 to "
         "3600000)\n"
         "  --input=FILE     the datum on \"Dump\" is FILE's bytes, at most\n"
         "                   64 MiB (default: empty)\n"
         "  --alloc-error    report that the host failed to allocate data\n"
         "  --module-name=NAME  the module name the host serves (default\n"
         "                   \"Tarquellon\"; any other skips type checking)\n"
         "  --trace          show each host call the module makes on "
         "standard error\n"
         "  -h, --help       show this text\n"
         "  --version        show the version\n";
}
