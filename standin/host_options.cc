// host_options.cc: parses the stand-in host's options.
#include "standin/host_options.h"

#include <cstdarg>
#include <cstdio>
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

// An argument as an error quotes it, for "%.*s%s": its first
// kLongestQuotedArgument bytes, then "..." where it goes on.
struct Quoted {
  int length;
  const char *text;
  const char *cut;
};

Quoted quoted(const char *text) {
  size_t length = 0;
  while (length <= kLongestQuotedArgument && text[length] != '\0') ++length;
  const bool cut = length > kLongestQuotedArgument;
  return {static_cast<int>(cut ? kLongestQuotedArgument : length), text,
          cut ? "..." : ""};
}

// Writes the line into error; false, for parseHostOptions to answer.
bool say(HostOptionsError *error, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

bool say(HostOptionsError *error, const char *format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(error->text, sizeof error->text, format, arguments);
  va_end(arguments);
  return false;
}

bool badNumber(HostOptionsError *error, const char *option, const char *value,
               unsigned long most) {
  const Quoted q = quoted(value);
  return say(error, "%s: '%.*s%s' is not a whole number from 0 to %lu", option,
             q.length, q.text, q.cut, most);
}

}  // namespace

bool parseHostOptions(int argc, const char *const *argv,
                      bool firstIsProgramName, HostOptions *options,
                      HostOptionsError *error) {
  for (int i = firstIsProgramName ? 1 : 0; i < argc; ++i) {
    const char *arg = argv[i];
    const char *equals = std::strchr(arg, '=');
    // The option's name is arg up to its '=', if any.
    const size_t nameLength = equals == nullptr
                                  ? std::strlen(arg)
                                  : static_cast<size_t>(equals - arg);
    const auto is = [arg, nameLength](const char *option) {
      return std::strlen(option) == nameLength &&
             std::strncmp(arg, option, nameLength) == 0;
    };
    const int nameShown = static_cast<int>(nameLength);
    const char *value = equals == nullptr ? nullptr : equals + 1;
    const bool takesValue = is("--fires") || is("--interval") ||
                            is("--input") || is("--module-name");
    const bool isFlag = is("--alloc-error") || is("--trace") || is("--help") ||
                        is("-h") || is("--version");
    if (!takesValue && !isFlag) {
      const Quoted q = quoted(arg);
      return say(error, "%s '%.*s%s'",
                 arg[0] == '-' ? "unknown option" : "unexpected argument",
                 q.length, q.text, q.cut);
    }
    // From here on the name is one of the options above.
    if (isFlag && value != nullptr) {
      return say(error, "%.*s takes no value", nameShown, arg);
    }
    if (takesValue && value == nullptr) {
      return say(error, "%.*s needs a value: %.*s=...", nameShown, arg,
                 nameShown, arg);
    }
    if (is("--fires")) {
      if (!parseCount(value, kMostFires, &options->fires)) {
        return badNumber(error, "--fires", value, kMostFires);
      }
    } else if (is("--interval")) {
      if (!parseCount(value, kLongestIntervalMs, &options->intervalMs)) {
        return badNumber(error, "--interval", value, kLongestIntervalMs);
      }
    } else if (is("--input")) {
      if (*value == '\0') return say(error, "--input needs a file name");
      options->hasInput = true;
      options->inputPath = value;
    } else if (is("--module-name")) {
      if (std::strlen(value) >= kLongestModuleName) {
        return say(error, "--module-name: at most %lu bytes",
                   static_cast<unsigned long>(kLongestModuleName - 1));
      }
      options->moduleName = value;
    } else if (is("--alloc-error")) {
      options->allocError = true;
    } else if (is("--trace")) {
      options->trace = true;
    } else if (is("--version")) {
      options->version = true;
    } else {
      options->help = true;
    }
  }
  error->text[0] = '\0';
  return true;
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
